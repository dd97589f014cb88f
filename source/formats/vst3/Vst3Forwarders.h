/*
 * Two mix-in bases that implement the framework's unit-info and connection-point interfaces by
 * passing every call, with its arguments, to a framework pointer kept in a protected field for a
 * derived class to set. Neither overrides addRef, release or queryInterface, so both stay
 * abstract: the derived class supplies those, holds the reference in the field, and answers the
 * interface only once the field is set.
 */
#pragma once

// Interfaces that both our component and our controller answer themselves (so that whichever one a
// host holds leads back to the same object) and pass on to the framework's object unchanged.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace morvane::vst3
{
// Each method calls through `units` without checking it, which is why the interface must not be
// handed out while the field is nullptr.
class ForwardedUnitInfo : public Steinberg::Vst::IUnitInfo
{
public:
    Steinberg::int32 PLUGIN_API getUnitCount() override { return units->getUnitCount(); }
    Steinberg::tresult PLUGIN_API getUnitInfo (Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override
    {
        return units->getUnitInfo (unitIndex, info);
    }
    Steinberg::int32 PLUGIN_API getProgramListCount() override { return units->getProgramListCount(); }
    Steinberg::tresult PLUGIN_API getProgramListInfo (Steinberg::int32 listIndex,
                                                      Steinberg::Vst::ProgramListInfo& info) override
    {
        return units->getProgramListInfo (listIndex, info);
    }
    Steinberg::tresult PLUGIN_API getProgramName (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                  Steinberg::Vst::String128 name) override
    {
        // The one argument checked here: a null name buffer returns kInvalidArgument without
        // reaching the framework. Every other pointer, including the outputs of getProgramInfo and
        // getProgramPitchName, goes on as given.
        return name != nullptr ? units->getProgramName (listId, programIndex, name) : Steinberg::kInvalidArgument;
    }
    Steinberg::tresult PLUGIN_API getProgramInfo (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                  Steinberg::Vst::CString attributeId,
                                                  Steinberg::Vst::String128 attributeValue) override
    {
        return units->getProgramInfo (listId, programIndex, attributeId, attributeValue);
    }
    Steinberg::tresult PLUGIN_API hasProgramPitchNames (Steinberg::Vst::ProgramListID listId,
                                                        Steinberg::int32 programIndex) override
    {
        return units->hasProgramPitchNames (listId, programIndex);
    }
    Steinberg::tresult PLUGIN_API getProgramPitchName (Steinberg::Vst::ProgramListID listId,
                                                       Steinberg::int32 programIndex, Steinberg::int16 midiPitch,
                                                       Steinberg::Vst::String128 name) override
    {
        return units->getProgramPitchName (listId, programIndex, midiPitch, name);
    }
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override { return units->getSelectedUnit(); }
    Steinberg::tresult PLUGIN_API selectUnit (Steinberg::Vst::UnitID unitId) override
    {
        return units->selectUnit (unitId);
    }
    Steinberg::tresult PLUGIN_API getUnitByBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                                Steinberg::int32 busIndex, Steinberg::int32 channel,
                                                Steinberg::Vst::UnitID& unitId) override
    {
        return units->getUnitByBus (type, dir, busIndex, channel, unitId);
    }
    Steinberg::tresult PLUGIN_API setUnitProgramData (Steinberg::int32 listOrUnitId, Steinberg::int32 programIndex,
                                                      Steinberg::IBStream* data) override
    {
        // The host's stream reaches the framework's unit info unchanged, with no bounds check like
        // the one on component state.
        return units->setUnitProgramData (listOrUnitId, programIndex, data);
    }

protected:
    // The framework's, with a reference of ours; nullptr when it has none (then not answered).
    Steinberg::Vst::IUnitInfo* units = nullptr;
};

// Whichever of our objects the host connects, the framework's own connection point does the work.
// The `other` peer and each message pass on as the host gave them, so the framework talks to the
// host's peer directly.
class ForwardedConnectionPoint : public Steinberg::Vst::IConnectionPoint
{
public:
    Steinberg::tresult PLUGIN_API connect (IConnectionPoint* other) override { return connection->connect (other); }
    Steinberg::tresult PLUGIN_API disconnect (IConnectionPoint* other) override
    {
        return connection->disconnect (other);
    }
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override
    {
        return connection->notify (message);
    }

protected:
    // The framework's, with a reference of ours; nullptr when it has none (then not answered).
    Steinberg::Vst::IConnectionPoint* connection = nullptr;
};
} // namespace morvane::vst3

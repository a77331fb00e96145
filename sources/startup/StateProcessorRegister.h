#pragma once

#include "startup/IStateProcessor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The processor of every shared-state id, and the processor hash: the SHA-256 of
// the item names in registration order followed by "11", which two builds compare
// to know that they speak the same state language. The state is static; every
// construction fills it again with the same result.
class StateProcessorRegister
{
public:
    struct Item
    {
        uint32_t id;
        const char* name;
        bool isGlobal;
    };

    StateProcessorRegister();

    static const std::string& GetProcessorHash();
    // The text the hash is taken of.
    static const std::string& GetProcessorNames();
    // The items in registration order.
    static const std::vector<Item>& GetItems();
    // The processor of an id, or null.
    static IStateProcessor* FindProcessor(uint32_t id);

    // Applies the one record that starts at the file's position: a 32-bit state
    // id, then that item's payload. With ignoreGlobalStates a global item is read
    // into the scratch world state and the target stays untouched; otherwise the
    // target receives it and is marked changed. Throws std::runtime_error when the
    // record ends inside its payload.
    static void ProcessState(StateSync::WorldState* state, TQ::FileHandle file, bool ignoreGlobalStates);
    // The same for records that come from peers and files: an unknown id is read
    // (its 4 bytes only), logged once per id for the run, and answered with false,
    // so that the caller abandons the rest of that message; nothing is asked of
    // the user. True when the record was applied or swallowed.
    static bool TryProcessState(StateSync::WorldState* state, TQ::FileHandle file, bool ignoreGlobalStates);
    // Swallows the items that must be read but not applied.
    static StateSync::WorldState& GetScratchWorldState();

    // Builds the names text and its hash from a list of items.
    static std::string NamesOf(const std::vector<Item>& items);
    static std::string HashOf(const std::string& names);

    static std::map<uint32_t, std::unique_ptr<IStateProcessor>> m_processors;

private:
    // Gives the record's payload to its processor.
    static void Apply(IStateProcessor* processor, StateSync::WorldState* state, TQ::FileHandle file,
                      bool ignoreGlobalStates);

    static std::string s_processorNames;
    static std::string s_processorHash;
};

#include "core/ClearedProjectItems.h"

#include "multiplayer/ClientRig.h"

#include "startup/IStateProcessor.h"
#include "startup/StateProcessorRegister.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Closing a project in a session sends the twelve emptied items in one order, which
// the other users apply in that order.
TEST(ClearedProjectItems, TheTwelveItemsGoOutInOrder)
{
    using T = IStateProcessor::Types;
    ClientTest::Rig rig;
    rig.Join(3);
    rig.Take();
    SendClearedProjectItems(rig.client);
    const std::vector<char> stream = ClientTest::RecordStream(rig.Take());

    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    file.Write(stream.data(), stream.size());
    file.Seek(0);
    StateSync::WorldState applied;
    std::vector<int32_t> ids;
    while (file.GetRemaining() > 0)
    {
        ids.push_back(ClientTest::IntAt(stream, file.Tell()));
        ASSERT_TRUE(StateProcessorRegister::TryProcessState(&applied, file, false)) << ids.back();
    }
    const std::vector<int32_t> expected = {
        T::OpenedProject, T::AttachedProject,     T::ShaderUniforms, T::AttachedShaderUniforms,
        T::ShaderVariant, T::AttachedShaderVariant, T::ColorMatrix,  T::AttachedColorMatrix,
        T::ColorPalette,  T::PaletteHash,          T::AttachedColorPalette, T::AttachedPaletteHash};
    EXPECT_EQ(ids, expected);
}

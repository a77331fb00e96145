#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/conversion/ConversionDriverImpl.h"
#include "foundation/voxels/conversion/NodeAssembler.h"

// Leaves of readers that read any sub-block: one task per brick.
void ConversionDriver::Process(int path, int depth, glm::ivec3 offset, int frame)
{
    ConversionDriverImpl* impl = m_impl.get();
    if (path == 0 && depth == 0)
        impl->m_leafAssembler = impl->AssemblerForAnyOrder(frame);
    const glm::ivec3 step = impl->m_paddedSize / (1 << (depth + 1));
    const int64_t firstChild = 8 * static_cast<int64_t>(path) + 1;
    if (firstChild < impl->m_blockCountPerFrame)
    {
        for (int i = 0; i < 8; ++i)
            Process(static_cast<int>(firstChild) + i, depth + 1,
                    offset + glm::ivec3(i & 1 ? step.x : 0, i & 2 ? step.y : 0, i & 4 ? step.z : 0), frame);
        return;
    }

    // During a conversion the source holds every time point; in push mode only the
    // one being appended.
    const bool converting = impl->m_project.GetStatus() == ProjectIO::PS_CONVERTING;
    const int sourceFrame = converting ? frame : 0;
    impl->m_taskManager.PushBack(new Task(
        [impl, input = impl->m_input, project = impl->m_project, path, offset, frame, sourceFrame,
         assembler = impl->m_leafAssembler](Task::OnComplete&) mutable
        {
            MemoryReservation reservation = impl->Reserve(2 * impl->BricksWithBound(1));
            Raster raster = ConversionDriverImpl::ReadInput(input, offset, impl->m_blockSize, sourceFrame);
            raster.AssignMemoryReservation(reservation);
            impl->RecordOverhang(path, offset);
            const bool keep = project.GetStatus() != ProjectIO::PS_CONVERTING;
            project.AddBlock(raster, frame, path, reservation, keep);
            impl->AddProgress(1);
            if (assembler)
                assembler->Add(path, raster);
        }));
}

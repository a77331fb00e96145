#pragma once

#include "platform/sharedlibrary/SharedLibrary.h"

// Resolves a library's exports, one name after another, into function pointers and
// remembers the first one the library lacks, so that a vendor library missing a
// function is refused by that function's name.
class ExportTable
{
public:
    explicit ExportTable(const SharedLibrary& library) : m_library(library) {}

    // Points target at the export of that name; null when the library lacks it.
    template <typename Function>
    void operator()(Function& target, const char* name)
    {
        target = m_library.Resolve<Function>(name);
        if (target == nullptr && m_firstMissing == nullptr)
            m_firstMissing = name;
    }

    // The first export asked for that the library lacks; null while it has them all.
    const char* FirstMissing() const { return m_firstMissing; }

private:
    const SharedLibrary& m_library;
    const char* m_firstMissing = nullptr;
};

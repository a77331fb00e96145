#pragma once

#include "hostcallback/HostCallback.h"

#include <boost/filesystem/path.hpp>

#include <functional>
#include <memory>

namespace CloudSdk
{
class TransferHandle;
}

// One queued transfer of the storage handler.
struct S3TransferTask
{
    // A download's key relative to the user's folder, or an upload's local file.
    boost::filesystem::path sourcePath;
    // A download's local file, or an upload's whole key.
    boost::filesystem::path destinationPath;
    // Starts the transfer and gives its handle (null when it cannot start); the handler
    // tells the started callback once its queue lock is released.
    std::function<std::shared_ptr<CloudSdk::TransferHandle>()> StartTransfer;
    // The host's, not owned.
    IHostCallback* transferStartedCallback = nullptr;
    IHostCallback* transferCompletedCallback = nullptr;
    // The same two, as the handler calls them: silent once the host's object is gone.
    HostCallbackRef startedRef;
    HostCallbackRef completedRef;
    // Null until started; a retry replaces it.
    std::shared_ptr<CloudSdk::TransferHandle> transferHandle;
    // Retries of this task so far.
    int retries = 0;
};

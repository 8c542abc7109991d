// The dictionary's work runs on the program's one set of threads, which the
// file read shares (platform/on_threads.h).
#pragma once

#include "platform/on_threads.h"

namespace yomiku::dictionary {

using platform::AwaitFlag;
using platform::OnThreads;
using platform::RunShares;
using platform::WorkShares;
using platform::WorkThreads;

}  // namespace yomiku::dictionary

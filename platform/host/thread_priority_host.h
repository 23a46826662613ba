// Linux stand-in: whether the kernel keeps a time slice of a thread's own,
// which the raised priority (platform::RaiseThreadPriority) is made of.
#pragma once

#include <optional>

namespace platform::host {

// Test control: the answer the stand-in acts on instead of the kernel's
// (std::nullopt: the kernel's own, found once per process). Each answer
// given is told once more on standard error where it is "no".
void SetKernelKeepsThreadSlice(std::optional<bool> keeps);

}  // namespace platform::host

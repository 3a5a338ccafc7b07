/*
 * Holds one process-wide flag, atomic so that threads can read and set it.
 */
#include "host/boot/DeviceFacts.h"

#include <atomic>

namespace Corvane {
namespace {
std::atomic<bool> g_supports64{true};
}

bool DeviceFacts::supports64Bit() { return g_supports64.load(); }
void DeviceFacts::setSupports64Bit(bool value) { g_supports64.store(value); }

}  // namespace Corvane

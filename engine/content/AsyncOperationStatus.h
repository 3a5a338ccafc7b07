/*
 * Gives an operation's outcome as fixed numbers, with None as zero.
 */
#pragma once

namespace engine {

enum class AsyncOperationStatus : int { None = 0, Succeeded = 1, Failed = 2 };

const char* AsyncOperationStatusName(AsyncOperationStatus status);

}  // namespace engine

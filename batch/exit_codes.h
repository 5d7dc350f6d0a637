/*
 * Process exit statuses: zero for success, different non-zero values for failure and usage.
 */
#pragma once

namespace batch {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

}  // namespace batch

/*
 * Holds the current claims in one process-wide atomic pointer, so that threads can read and swap
 * it without a lock.
 */
#include "convert/destination_claims.h"

#include <atomic>

namespace convert {
namespace {

std::atomic<DestinationClaims*> active_claims{nullptr};

}  // namespace

DestinationClaims* ActiveClaims() { return active_claims.load(); }

DestinationClaims* SetActiveClaims(DestinationClaims* claims) {
  return active_claims.exchange(claims);
}

}  // namespace convert

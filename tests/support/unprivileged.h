// Runs a piece of a test where permission bits apply: as the unprivileged user
// "nobody" when the test runs as root (root ignores permission bits), otherwise as
// the current user, to whom they apply already.
#pragma once

#include <functional>
#include <string>

namespace test {

// Runs body in a forked child that has dropped its privileges and returns the
// text body returned there, or a text saying how the child failed (it could not
// drop root, or it died). The child ends with _exit: no exit handlers run there.
std::string RunUnprivileged(const std::function<std::string()>& body);

}  // namespace test

#pragma once

#include <functional>

// Polls condition every 200 ms until it holds or timeoutMs have passed: the program under test
// runs in its own process, so there is no signal to wait for, only its effects.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 20000);

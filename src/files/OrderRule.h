#pragma once

// Where the order of a folder came from, and so where a picture new to it goes: by name in
// natural order (also the rule of the reading order), or by the time of capture.
enum class OrderRule { Name, Time };

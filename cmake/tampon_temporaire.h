// Read before every C++ file under clang. libstdc++ 12 calls its own
// deprecated std::get_temporary_buffer inside std::stable_sort and
// std::inplace_merge, and clang, unlike GCC, reports that call from the system
// header at each instantiation; libstdc++ 13 silences it in the header itself.
// The same silence here, for that one header: a deprecated call written in our
// own code is still reported where it is written.
#pragma once

#include <version>

#if defined(_GLIBCXX_RELEASE) && _GLIBCXX_RELEASE < 13
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
#include <bits/stl_tempbuf.h>
#pragma clang diagnostic pop
#endif

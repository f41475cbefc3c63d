// Included ahead of every Objective-C++ file clang compiles (cmake/TqObjC.cmake).
// The GCC runtime's header defines nil as (id)0; where a parameter or local
// is named id (an element's identifier, as in MuPagerMac's constructor),
// clang reads that as a parenthesised variable, not a cast, and the file
// fails to compile. Apple's headers define nil as nullptr in C++, which
// needs no name looked up; so do we, under clang. (g++ reads (id) as the
// type there and needs nothing.)
#pragma once

#include <objc/objc.h>

#undef nil
#define nil nullptr

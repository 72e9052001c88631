// SPDX-License-Identifier: GPL-3.0-or-later
#include "ondemandlibrary.h"

#include <dlfcn.h>

// The library is opened in the constructor with RTLD_NOW, so a missing dependency or an unresolved
// symbol shows up here, as a closed library.
TOnDemandLibrary::TOnDemandLibrary(const char* soname) : soname_(soname) {
    // RTLD_LOCAL: its symbols serve only the pointers bound here.
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror can return null when it has nothing recorded, so the fallback still leaves a
        // message naming the library.
        const char* why = dlerror();
        error_ = why ? why : std::string(soname_) + " could not be loaded";
    }
}

void* TOnDemandLibrary::Find(const char* symbol) {
    if (!handle_) return nullptr;
    void* address = dlsym(handle_, symbol);
    if (!address) error_ = std::string(soname_) + " has no " + symbol;
    return address;
}

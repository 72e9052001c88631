// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared libraries opened the first time one of their functions is wanted.
// The archive and audio libraries bring some twenty libraries of their own
// (codecs, XML, Unicode tables); linked as usual they would be loaded and
// relocated at the start of every run, though most runs never open an
// archive or a recording.

#include <string>

class TOnDemandLibrary {
public:
    // soname: the name the dynamic loader finds it by ("libarchive.so.13").
    explicit TOnDemandLibrary(const char* soname);

    bool IsOpen() const { return handle_ != nullptr; }
    // Points function at the library's symbol name; false (and Error() names
    // it) when the library lacks it.
    template <typename Function>
    bool Bind(Function& function, const char* name) {
        function = reinterpret_cast<Function>(Find(name));
        return function != nullptr;
    }
    // Why the library or a symbol could not be had.
    const std::string& Error() const { return error_; }

private:
    void* Find(const char* symbol);

    const char* soname_;
    void* handle_ = nullptr;
    std::string error_;
};

// Declares struct Table with a pointer named after each function FUNCTIONS
// lists (FUNCTIONS(X) applies X to every name), of that function's type,
// and BindAll, which binds them all (true when every one was found).
#define TAPELOOM_FUNCTION_TABLE(Table, FUNCTIONS)                                                  \
    struct Table {                                                                                 \
        FUNCTIONS(TAPELOOM_FUNCTION_POINTER_)                                                      \
        bool BindAll(TOnDemandLibrary& library) {                                                  \
            bool complete = true;                                                                  \
            FUNCTIONS(TAPELOOM_BIND_FUNCTION_)                                                     \
            return complete;                                                                       \
        }                                                                                          \
    }
#define TAPELOOM_FUNCTION_POINTER_(name) decltype(&::name) name = nullptr;
#define TAPELOOM_BIND_FUNCTION_(name) complete = library.Bind(name, #name) && complete;

// A table of function pointers (see TAPELOOM_FUNCTION_TABLE) from one
// library, bound together. Made as a function's static, it is loaded once,
// by whichever thread asks first.
template <typename Functions>
class TOnDemandFunctions {
public:
    explicit TOnDemandFunctions(const char* soname) : library_(soname) {
        complete_ = library_.IsOpen() && functions_.BindAll(library_);
    }

    // The functions, or nullptr when the library or one of them is missing.
    const Functions* Get() const { return complete_ ? &functions_ : nullptr; }
    const std::string& Error() const { return library_.Error(); }

private:
    TOnDemandLibrary library_;
    Functions functions_;
    bool complete_ = false;
};

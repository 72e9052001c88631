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

// A table of function pointers from one library, bound together. Made as a
// function's static, it is loaded once, by whichever thread asks first.
template <typename Functions>
class TOnDemandFunctions {
public:
    // bindAll(library, functions) binds every pointer, true when all were found.
    template <typename BindAll>
    TOnDemandFunctions(const char* soname, BindAll bindAll) : library_(soname) {
        complete_ = library_.IsOpen() && bindAll(library_, functions_);
    }

    // The functions, or nullptr when the library or one of them is missing.
    const Functions* Get() const { return complete_ ? &functions_ : nullptr; }
    const std::string& Error() const { return library_.Error(); }

private:
    TOnDemandLibrary library_;
    Functions functions_;
    bool complete_ = false;
};

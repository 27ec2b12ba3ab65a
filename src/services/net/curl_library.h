#pragma once
// libcurl, opened by the first request that needs it instead of by the dynamic loader at process
// start: the library and its many dependencies would otherwise be loaded on the way to the first
// window, for a check that runs later on a worker thread. Built against curl's headers only.
#include <cstddef>
#include <string>

#include <curl/curl.h>

namespace quelvar::net {

// The name the dynamic loader resolves (the soname of every libcurl 7 and 8).
inline constexpr const char* CURL_LIBRARY_FILE = "libcurl.so.4";

// The easy-interface functions the requests call, taken from the opened library.
struct CurlFunctions {
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

struct CurlLoad {
    const CurlFunctions* functions = nullptr;  // nothing when the library cannot be used
    std::string error;                         // then why: "cannot load the HTTP library: ..."
};

// One easy handle and its header list, both released when the request is done.
struct CurlRequest {
    const CurlFunctions& lib;
    CURL* curl;
    curl_slist* headers = nullptr;
    CurlRequest(const CurlFunctions& functions, CURL* handle) : lib(functions), curl(handle) {}
    CurlRequest(const CurlRequest&) = delete;
    CurlRequest& operator=(const CurlRequest&) = delete;
    ~CurlRequest() {
        lib.slist_free_all(headers);
        lib.easy_cleanup(curl);
    }
};

// An answer's body kept up to a limit. Past it, or when memory runs out, `take` answers 0, which
// libcurl reads as the abort code: nothing is ever thrown back through libcurl, which is C. What
// fits of the piece that runs past the limit is kept, so that `bytes` is the answer's first
// `limit` bytes: an error answer is still read for the codes it holds there.
struct CappedBody {
    std::string bytes;
    bool too_large = false;
    bool out_of_memory = false;
    std::size_t take(const char* data, std::size_t size, std::size_t limit) noexcept;
};

// Opens `file`, takes the functions from it and initialises it, once per process and file name:
// every later call, from any thread, answers what the first one found. Never closed.
CurlLoad load_curl(const std::string& file);

}  // namespace quelvar::net

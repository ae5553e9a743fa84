// libcurl is loaded when the program first sends, not at its start: libcurl and
// the libraries it needs (TLS, SSH, LDAP, Kerberos, some thirty files) would
// otherwise be loaded and bound before the login window shows, on every start.
//
// The functions of libcurl the program calls are defined here under their own
// names and forward to the library loaded at the first call. Their callers stay
// plain libcurl code.
#include "db/LibraryOnDemand.h"
#include "db/Logging.h"

#include <QLibrary>

// The definitions below take the variable arguments themselves. Hidden: the
// program exports its symbols (for the reports' library), and libcurl's own
// calls to these names must stay inside libcurl.
#define CURL_DISABLE_TYPECHECK
#pragma GCC visibility push(hidden)
#include <curl/curl.h>
#pragma GCC visibility pop

#include <cstdarg>
#include <mutex>

namespace {

struct Api {
    bool loaded = false;
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    void (*easy_reset)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    curl_mime* (*mime_init)(CURL*) = nullptr;
    void (*mime_free)(curl_mime*) = nullptr;
    curl_mimepart* (*mime_addpart)(curl_mime*) = nullptr;
    CURLcode (*mime_data)(curl_mimepart*, const char*, size_t) = nullptr;
    CURLcode (*mime_type)(curl_mimepart*, const char*) = nullptr;
    CURLcode (*mime_filename)(curl_mimepart*, const char*) = nullptr;
    CURLcode (*mime_encoder)(curl_mimepart*, const char*) = nullptr;
    CURLcode (*mime_headers)(curl_mimepart*, curl_slist*, int) = nullptr;
};

const Api& api()
{
    static Api a;
    static std::once_flag once;
    std::call_once(once, [] {
        // Stays loaded for the rest of the run: handles and callbacks live in it.
        static QLibrary library;
        if (!vt::LoadFirstOf(library, {std::pair{"curl", 4}, std::pair{"libcurl", -1}})) {
            // The send then says it could not start; the cause is in the log.
            qCWarning(vt::lcDispatch, "libcurl yüklenemedi: %s", qUtf8Printable(library.errorString()));
            return;
        }
        const auto get = [](const char* name, auto& function) { return vt::ResolveInto(library, name, function); };
        a.loaded = get("curl_global_init", a.global_init) && get("curl_easy_init", a.easy_init)
            && get("curl_easy_setopt", a.easy_setopt) && get("curl_easy_perform", a.easy_perform)
            && get("curl_easy_cleanup", a.easy_cleanup) && get("curl_easy_reset", a.easy_reset)
            && get("curl_easy_getinfo", a.easy_getinfo) && get("curl_easy_strerror", a.easy_strerror)
            && get("curl_slist_append", a.slist_append) && get("curl_slist_free_all", a.slist_free_all)
            && get("curl_mime_init", a.mime_init) && get("curl_mime_free", a.mime_free)
            && get("curl_mime_addpart", a.mime_addpart) && get("curl_mime_data", a.mime_data)
            && get("curl_mime_type", a.mime_type) && get("curl_mime_filename", a.mime_filename)
            && get("curl_mime_encoder", a.mime_encoder) && get("curl_mime_headers", a.mime_headers);
        if (!a.loaded)
            qCWarning(vt::lcDispatch, "libcurl eksik: %s", qUtf8Printable(library.errorString()));
    });
    return a;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags)
{
    return api().loaded ? api().global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init()
{
    return api().loaded ? api().easy_init() : nullptr;
}

// The option's type decides the one argument that follows, as in libcurl.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    if (!api().loaded)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        const long value = va_arg(args, long);
        result = api().easy_setopt(curl, option, value);
    } else if (option < CURLOPTTYPE_OFF_T) {
        // Objects, strings, lists and callbacks all travel as one pointer.
        void* value = va_arg(args, void*);
        result = api().easy_setopt(curl, option, value);
    } else if (option < CURLOPTTYPE_BLOB) {
        const curl_off_t value = va_arg(args, curl_off_t);
        result = api().easy_setopt(curl, option, value);
    } else {
        void* value = va_arg(args, void*);
        result = api().easy_setopt(curl, option, value);
    }
    va_end(args);
    return result;
}

CURLcode curl_easy_perform(CURL* curl)
{
    return api().loaded ? api().easy_perform(curl) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup(CURL* curl)
{
    if (api().loaded)
        api().easy_cleanup(curl);
}

void curl_easy_reset(CURL* curl)
{
    if (api().loaded)
        api().easy_reset(curl);
}

// Every kind of information is read into a place the caller points to.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    if (!api().loaded)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* place = va_arg(args, void*);
    va_end(args);
    return api().easy_getinfo(curl, info, place);
}

const char* curl_easy_strerror(CURLcode code)
{
    return api().loaded ? api().easy_strerror(code) : "libcurl yüklenemedi";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    return api().loaded ? api().slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list)
{
    if (api().loaded)
        api().slist_free_all(list);
}

curl_mime* curl_mime_init(CURL* curl)
{
    return api().loaded ? api().mime_init(curl) : nullptr;
}

void curl_mime_free(curl_mime* mime)
{
    if (api().loaded)
        api().mime_free(mime);
}

curl_mimepart* curl_mime_addpart(curl_mime* mime)
{
    return api().loaded ? api().mime_addpart(mime) : nullptr;
}

CURLcode curl_mime_data(curl_mimepart* part, const char* data, size_t size)
{
    return api().loaded ? api().mime_data(part, data, size) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_type(curl_mimepart* part, const char* type)
{
    return api().loaded ? api().mime_type(part, type) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_filename(curl_mimepart* part, const char* name)
{
    return api().loaded ? api().mime_filename(part, name) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_encoder(curl_mimepart* part, const char* encoding)
{
    return api().loaded ? api().mime_encoder(part, encoding) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_headers(curl_mimepart* part, curl_slist* headers, int takeOwnership)
{
    return api().loaded ? api().mime_headers(part, headers, takeOwnership) : CURLE_FAILED_INIT;
}

} // extern "C"

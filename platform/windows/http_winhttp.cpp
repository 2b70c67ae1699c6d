// The board's HTTP exchanges on Windows, through the system's own WinHTTP, so that the zip
// carries no HTTP library of its own.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winhttp.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "records_client/http.h"

// The first call only measures: with length -1 the count includes the terminating zero, which the
// last resize drops again. A failed conversion leaves one zero character and so gives an empty
// string.
static std::wstring Wide(const std::string& text) {
    int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? length : 1, L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], length);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

// A few words for the errors a player meets, else the error's number.
static std::string Failure(const char* step) {
    DWORD error = GetLastError();
    switch (error) {
    case ERROR_WINHTTP_CANNOT_CONNECT: return "could not connect";
    case ERROR_WINHTTP_TIMEOUT: return "timed out";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the server's name is unknown";
    case ERROR_WINHTTP_CONNECTION_ERROR: return "the connection was broken";
    default: break;
    }
    char text[96];
    snprintf(text, sizeof text, "%s failed, error %lu", step, (unsigned long)error);
    return text;
}

// False when the body grew past maxBytes (0: no bound); what was read is dropped.
static bool ReadAnswer(HINTERNET request, size_t maxBytes, HttpAnswer* answer) {
    // The size is both input and output of a query, hence its reset before the second one. A
    // status that cannot be read stays 0, which HttpExchange counts as failure.
    DWORD status = 0, size = sizeof status;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &size, WINHTTP_NO_HEADER_INDEX);
    DWORD retry = 0;
    size = sizeof retry;
    // Without this header the query fails and retryAfter keeps the 0 that HttpExchange put there.
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_RETRY_AFTER | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                            &retry, &size, WINHTTP_NO_HEADER_INDEX))
        answer->retryAfter = (int)retry;
    char chunk[8192];
    DWORD got = 0;
    while (WinHttpReadData(request, chunk, sizeof chunk, &got) && got > 0) {
        // Checked before appending, so the body never grows past the bound: with maxBytes 10000, a
        // first chunk of 8192 is kept and a second of 1809 is refused.
        if (maxBytes && answer->body.size() + got > maxBytes) {
            answer->body.clear();
            answer->failure = "the answer was larger than " + std::to_string(maxBytes) + " bytes";
            return false;
        }
        answer->body.append(chunk, got);
    }
    // Set only after the loop, so an answer that is too large leaves status 0. HttpExchange
    // ignores the return value here and goes by that 0.
    answer->status = (int)status;
    return true;
}

// True for whatever status the server answered, a 404 or 500 included; callers must look at
// answer->status themselves.
bool HttpExchange(const HttpRequest& request, HttpAnswer* answer) {
    *answer = HttpAnswer{0, std::string(), 0, std::string()};
    std::wstring url = Wide(request.url);
    URL_COMPONENTS parts;
    memset(&parts, 0, sizeof parts);
    parts.dwStructSize = sizeof parts;
    wchar_t host[256], path[2048];
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 2048;
    // A nonzero length with a null pointer asks for a pointer into url's own text instead of a
    // copy, so url must outlive the building of target. Host and path are copied into the buffers
    // above, and one that does not fit makes the call fail.
    parts.dwExtraInfoLength = (DWORD)-1;
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) {
        answer->failure = "the server's address cannot be read";
        return false;
    }
    std::wstring target = std::wstring(path) + (parts.lpszExtraInfo ? parts.lpszExtraInfo : L"");
    HINTERNET session = WinHttpOpen(L"quorb", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    // Each handle is opened only from a valid parent, so a failure at either step falls through to
    // the last else below.
    HINTERNET connection = session ? WinHttpConnect(session, host, parts.nPort, 0) : nullptr;
    DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    HINTERNET exchange = connection ? WinHttpOpenRequest(connection, Wide(request.method).c_str(), target.c_str(), nullptr,
                                                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags)
                                    : nullptr;
    if (exchange) {
        int ms = request.timeoutSeconds * 1000;
        // The four limits are for resolving, connecting, sending and receiving, each on its own,
        // so a whole exchange may take longer than timeoutSeconds.
        WinHttpSetTimeouts(exchange, ms, ms, ms, ms);
        std::wstring headers;
        if (!request.authorization.empty()) headers += L"Authorization: " + Wide(request.authorization) + L"\r\n";
        if (strcmp(request.method, "POST") == 0) headers += L"Content-Type: application/octet-stream\r\n";
        // Header length -1 lets WinHTTP measure the text. The body's size is given twice, as the
        // data sent now and as the total, since nothing more is written later.
        bool sent = WinHttpSendRequest(exchange, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                                       headers.empty() ? 0 : (DWORD)-1, (void*)request.body.data(), (DWORD)request.body.size(),
                                       (DWORD)request.body.size(), 0) &&
                    WinHttpReceiveResponse(exchange, nullptr);
        if (sent) ReadAnswer(exchange, request.maxAnswerBytes, answer);
        else answer->failure = Failure("the exchange");
    } else {
        answer->failure = Failure("opening the connection");
    }
    // Closed from child to parent, and only after Failure has read the last error, which these
    // calls could overwrite.
    if (exchange) WinHttpCloseHandle(exchange);
    if (connection) WinHttpCloseHandle(connection);
    if (session) WinHttpCloseHandle(session);
    return answer->status != 0;
}

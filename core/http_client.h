// The program's one HTTP client: HTTPS GET requests over libcurl.
//
// A transfer runs on a worker thread of its own; the caller polls it (state,
// bytes so far, the announced total), may abort it, and takes the body once
// it has finished. The body goes into memory or streams to a file: then it is
// written to "<file>.part", which is flushed to the disk and takes the file's
// name only when the whole body is there, and is deleted on every failure.
//
// Every request, and every redirect it follows, is HTTPS: other schemes fail.
// The server's certificate and host name are always checked against the
// system's trusted roots. The connection must be made within 30 seconds, and
// a transfer that receives less than 1 KB a second for 30 seconds is a
// stalled one and fails. A status outside 200-299 fails the transfer. Each
// request may add a cap on the body's size and a limit on its whole time.
//
// HttpGetWaiting is the form for the GUI thread: it waits while the program's
// windows keep their events, and Escape in the given window cancels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace core {

// The user agent of every request.
inline constexpr std::string_view kHttpUserAgent = "Mozilla/5.0 Gecko/41.0 Firefox/41.0";

struct HttpGet {
    std::string url = {};          // "https://..." (UTF-8)
    std::u16string toFile = {};    // "": the body stays in memory; else the file it goes to
    std::int64_t maxBytes = 0;     // a body past this many bytes fails the transfer; 0: no cap
    std::int64_t timeLimitMs = 0;  // the whole transfer, connection included; 0: no limit
};

enum class HttpState { Running, Finished, Failed, Aborted };

// Why a transfer did not finish.
enum class HttpFailure {
    None,
    NotStarted,    // no worker thread could be started, or the address is empty
    NotHttps,      // the address or a redirect is not HTTPS
    Connection,    // no connection: name lookup, refused, connect time-out, broken off
    Certificate,   // the server's certificate or host name did not check out
    Status,        // the server answered with a status outside 200-299
    TooLarge,      // the body went past maxBytes
    Incomplete,    // the connection ended before the announced body was complete
    Stalled,       // below 1 KB a second for 30 seconds
    TimedOut,      // past timeLimitMs
    File,          // the file could not be written or given its name
    Other,
};

// One transfer. Ending the object aborts a transfer still running and waits
// for its worker thread; a streamed file's ".part" is deleted then.
class HttpTransfer {
public:
    struct State;  // shared with the worker thread

    HttpTransfer();
    explicit HttpTransfer(std::unique_ptr<State> state);
    ~HttpTransfer();
    HttpTransfer(HttpTransfer&&) noexcept;
    HttpTransfer& operator=(HttpTransfer&&) noexcept;
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    State* state() const { return state_.get(); }

private:
    std::unique_ptr<State> state_;
};

// Starts the request on a new worker thread. A transfer that cannot start is
// Failed at once (HttpFailure::NotStarted).
HttpTransfer StartHttpGet(const HttpGet& request);

HttpState PollHttp(const HttpTransfer& transfer);
// Body bytes received so far.
std::int64_t HttpBytesReceived(const HttpTransfer& transfer);
// The body's size as the server announced it; -1 while unknown.
std::int64_t HttpBytesExpected(const HttpTransfer& transfer);
// Asks the transfer to stop; it ends Aborted (unless it ended before).
void AbortHttp(HttpTransfer& transfer);
// After Finished: the body (memory transfers; "" for a file), moved out.
std::string TakeHttpBody(HttpTransfer& transfer);
// After Failed: why; HttpFailure::None while running, finished or aborted.
HttpFailure HttpFailureOf(const HttpTransfer& transfer);
// The last HTTP status the server sent; 0 for none.
int HttpStatusOf(const HttpTransfer& transfer);

// ---- On the GUI thread --------------------------------------------------

struct HttpResult {
    bool ok = false;               // finished; the body (or the file) is complete
    bool cancelled = false;        // the user pressed Escape: a failed download too
    HttpFailure failure = HttpFailure::None;
    int status = 0;
    std::int64_t bytes = 0;        // body bytes received
    std::string body;              // memory transfers that finished
};

// Runs the request and waits for its end, taking the events of the program's
// windows meanwhile (only Escape acts on them: the others are dropped, as
// during any long job on the GUI thread). Escape pressed in `window` (a
// toolkit window number; 0 for none) aborts the transfer. `onPoll`, when
// given, is called every `pollMs` on the program's clock with the bytes so
// far and the announced total (-1 unknown).
HttpResult HttpGetWaiting(const HttpGet& request, int window,
                          const std::function<void(std::int64_t bytes, std::int64_t total)>& onPoll = {},
                          std::int64_t pollMs = 50);

// The event number that Escape gives in the waiting window while no shortcut
// of its own takes Escape.
inline constexpr int kHttpCancelEvent = 0xFFF1;

// ---- Test runs only -------------------------------------------------------

// The tests' local HTTPS server has a certificate of a test root made at
// test time; the tests hand that root's file to the client here (it is then
// the only root trusted), and may shorten the 30-second stall period. Empty
// and 0 restore the program's own behaviour. The program never calls this.
struct HttpTestHooks {
    std::u16string caFile;
    int stallSeconds = 0;
};
void SetHttpTestHooks(const HttpTestHooks& hooks);

}  // namespace core

#include "core/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "core/diagnostics.h"
#include "core/text.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/gui.h"
#include "platform/late_turns.h"
#include "platform/threads.h"

namespace core {
namespace {

constexpr bool kTraceHttp = true;

constexpr long kConnectTimeoutMs = 30'000;
constexpr long kStallBytesPerSecond = 1024;
constexpr long kStallSeconds = 30;
constexpr long kMaxRedirects = 10;
// The waiting form looks at the transfer this often between window events.
constexpr std::int64_t kWaitStepMs = 10;

std::mutex g_hooksLock;
HttpTestHooks g_hooks;

HttpTestHooks CurrentHooks() {
    std::lock_guard<std::mutex> lock(g_hooksLock);
    return g_hooks;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The address without its query and fragment: a query may carry what the
// log must not hold (names, identifiers).
std::u16string AddressForLog(const std::string& url) {
    const std::size_t cut = url.find_first_of("?#");
    return FromUtf8(url.substr(0, cut));
}

}  // namespace

struct HttpTransfer::State {
    HttpGet request;
    HttpTestHooks hooks;

    std::atomic<HttpState> state{HttpState::Running};
    std::atomic<HttpFailure> failure{HttpFailure::None};
    std::atomic<std::int64_t> received{0};
    std::atomic<std::int64_t> expected{-1};
    std::atomic<int> status{0};
    std::atomic<bool> abortRequested{false};

    // Worker thread only until the state leaves Running; then the caller's.
    std::string body;
    platform::File file;
    std::u16string partPath;
    bool statusChecked = false;
    HttpFailure writeFailure = HttpFailure::None;

    std::thread worker;

    ~State() {
        abortRequested.store(true);
        if (worker.joinable()) worker.join();
    }
};

namespace {

using State = HttpTransfer::State;

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    State& s = *static_cast<State*>(user);
    const size_t bytes = size * count;
    if (s.abortRequested.load()) return 0;
    if (!s.statusChecked) {
        // The first body bytes of the final answer: an error page is not
        // worth receiving.
        s.statusChecked = true;
        const int code = s.status.load();
        if (code < 200 || code > 299) {
            s.writeFailure = HttpFailure::Status;
            return 0;
        }
    }
    const std::int64_t total = s.received.load() + static_cast<std::int64_t>(bytes);
    if (s.request.maxBytes > 0 && total > s.request.maxBytes) {
        s.writeFailure = HttpFailure::TooLarge;
        return 0;
    }
    if (s.request.toFile.empty()) {
        s.body.append(data, bytes);
    } else {
        if (!s.file.IsOpen()) s.file = platform::File(s.partPath, platform::File::Mode::Create);
        if (!s.file.IsOpen() || !s.file.Write(std::string_view(data, bytes))) {
            s.writeFailure = HttpFailure::File;
            return 0;
        }
    }
    s.received.store(total);
    return bytes;
}

// The value of a "Content-Length:" header line, when the line is one and
// holds a positive number that fits.
std::optional<std::int64_t> ContentLengthOf(std::string_view line) {
    constexpr std::string_view kName = "content-length:";
    if (line.size() <= kName.size()) return std::nullopt;
    for (std::size_t i = 0; i < kName.size(); ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kName[i]) return std::nullopt;
    }
    std::size_t i = kName.size();
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::int64_t length = 0;
    std::size_t digits = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
        if (length > (INT64_MAX - 9) / 10) return std::nullopt;
        length = length * 10 + (line[i] - '0');
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
    if (digits == 0 || i != line.size() || length <= 0) return std::nullopt;
    return length;
}

// Called for every header line: the status line of each answer (redirects
// included) sets the status the body check reads.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    State& s = *static_cast<State*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        const std::size_t blank = line.find(' ');
        int code = 0;
        if (blank != std::string_view::npos) {
            for (std::size_t i = blank + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
                code = code * 10 + (line[i] - '0');
                if (code > 999) break;
            }
        }
        s.status.store(code);
        // A new answer (after a redirect) announces its own length, if any.
        s.expected.store(-1);
    } else if (const std::optional<std::int64_t> length = ContentLengthOf(line)) {
        // The length is known as soon as the header arrives, before the first
        // byte of the body, so a caller never sees bytes with no total.
        s.expected.store(*length);
    }
    return size * count;
}

int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t, curl_off_t, curl_off_t) {
    State& s = *static_cast<State*>(user);
    if (downloadTotal > 0) s.expected.store(static_cast<std::int64_t>(downloadTotal));
    return s.abortRequested.load() ? 1 : 0;
}

HttpFailure FailureOf(State& s, CURL* curl, CURLcode code) {
    if (s.abortRequested.load()) return HttpFailure::None;  // aborted, not failed
    switch (code) {
        case CURLE_WRITE_ERROR:
            return s.writeFailure != HttpFailure::None ? s.writeFailure : HttpFailure::File;
        case CURLE_FILESIZE_EXCEEDED: return HttpFailure::TooLarge;
        case CURLE_UNSUPPORTED_PROTOCOL: return HttpFailure::NotHttps;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return HttpFailure::Certificate;
        case CURLE_PARTIAL_FILE: return HttpFailure::Incomplete;
        case CURLE_RECV_ERROR:
            return s.received.load() > 0 ? HttpFailure::Incomplete : HttpFailure::Connection;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_SSL_CONNECT_ERROR: return HttpFailure::Connection;
        case CURLE_OPERATION_TIMEDOUT: {
            // One code for three limits: the whole-transfer limit, the
            // connect time-out and the stall rule.
            curl_off_t totalUs = 0;
            curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &totalUs);
            if (s.request.timeLimitMs > 0 && totalUs / 1000 >= s.request.timeLimitMs - 50) {
                return HttpFailure::TimedOut;
            }
            curl_off_t connectUs = 0;
            curl_easy_getinfo(curl, CURLINFO_APPCONNECT_TIME_T, &connectUs);
            return connectUs > 0 ? HttpFailure::Stalled : HttpFailure::Connection;
        }
        default: return HttpFailure::Other;
    }
}

void Finish(State& s, HttpState state, HttpFailure failure) {
    if (state != HttpState::Finished) {
        s.file.Close();
        if (!s.partPath.empty()) platform::DeleteFileForced(s.partPath);
        s.body.clear();
        s.body.shrink_to_fit();
    }
    s.failure.store(failure);
    s.state.store(state);
}

// The file transfer's last step: the complete body is flushed to the disk and
// then takes the file's name in one step, replacing an earlier file of that
// name, so that an end at any moment, a power cut too, leaves either the
// earlier file or the whole new one there.
bool CompleteFile(State& s) {
    if (!s.file.IsOpen()) s.file = platform::File(s.partPath, platform::File::Mode::Create);  // empty body
    if (!s.file.IsOpen()) return false;
    const bool flushed = s.file.Flush();
    s.file.Close();
    return flushed && platform::PutBackFile(s.partPath, s.request.toFile);
}

void RunTransfer(State& s) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        Finish(s, HttpState::Failed, HttpFailure::Other);
        return;
    }
    char error[CURL_ERROR_SIZE] = {};
    const std::string userAgent(kHttpUserAgent);
    curl_easy_setopt(curl, CURLOPT_URL, s.request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                     s.hooks.stallSeconds > 0 ? static_cast<long>(s.hooks.stallSeconds) : kStallSeconds);
    if (s.request.timeLimitMs > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(s.request.timeLimitMs));
    if (s.request.maxBytes > 0) {
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.request.maxBytes));
    }
    std::string caFile;
    if (!s.hooks.caFile.empty()) {
        caFile = ToUtf8(s.hooks.caFile);
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &s);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &s);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(curl);
    HttpState state = HttpState::Finished;
    HttpFailure failure = HttpFailure::None;
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        s.status.store(static_cast<int>(status));
        if (status < 200 || status > 299) {
            state = HttpState::Failed;
            failure = HttpFailure::Status;
        } else if (!s.request.toFile.empty() && !CompleteFile(s)) {
            state = HttpState::Failed;
            failure = HttpFailure::File;
        }
    } else if (s.abortRequested.load()) {
        state = HttpState::Aborted;
    } else {
        state = HttpState::Failed;
        failure = FailureOf(s, curl, code);
    }
    curl_easy_cleanup(curl);
    DebugLog(kTraceHttp, [&] {
        std::u16string line = u"    HTTP GET " + AddressForLog(s.request.url) + u": ";
        line += state == HttpState::Finished ? u"finished" : state == HttpState::Aborted ? u"aborted" : u"failed";
        line += u", status " + NumberToText(s.status.load()) + u", " + NumberToText(s.received.load()) + u" bytes";
        if (error[0]) line += u", " + FromUtf8(error);
        return line;
    });
    platform::LateThreadTurn();
    Finish(s, state, failure);
}

}  // namespace

HttpTransfer::HttpTransfer() = default;
HttpTransfer::HttpTransfer(std::unique_ptr<State> state) : state_(std::move(state)) {}
HttpTransfer::~HttpTransfer() = default;
HttpTransfer::HttpTransfer(HttpTransfer&&) noexcept = default;
HttpTransfer& HttpTransfer::operator=(HttpTransfer&&) noexcept = default;

HttpTransfer StartHttpGet(const HttpGet& request) {
    auto state = std::make_unique<State>();
    state->request = request;
    state->hooks = CurrentHooks();
    if (!request.toFile.empty()) state->partPath = request.toFile + u".part";
    if (request.url.empty()) {
        Finish(*state, HttpState::Failed, HttpFailure::NotStarted);
        return HttpTransfer(std::move(state));
    }
    InitCurlOnce();
    State* s = state.get();
    if (!platform::StartThread(s->worker, u"download", [s] { RunTransfer(*s); })) {
        Finish(*s, HttpState::Failed, HttpFailure::NotStarted);
    }
    return HttpTransfer(std::move(state));
}

HttpState PollHttp(const HttpTransfer& transfer) {
    const State* s = transfer.state();
    return s ? s->state.load() : HttpState::Failed;
}

std::int64_t HttpBytesReceived(const HttpTransfer& transfer) {
    const State* s = transfer.state();
    return s ? s->received.load() : 0;
}

std::int64_t HttpBytesExpected(const HttpTransfer& transfer) {
    const State* s = transfer.state();
    return s ? s->expected.load() : -1;
}

void AbortHttp(HttpTransfer& transfer) {
    if (State* s = transfer.state()) s->abortRequested.store(true);
}

std::string TakeHttpBody(HttpTransfer& transfer) {
    State* s = transfer.state();
    if (!s || s->state.load() != HttpState::Finished) return {};
    return std::move(s->body);
}

HttpFailure HttpFailureOf(const HttpTransfer& transfer) {
    const State* s = transfer.state();
    if (!s) return HttpFailure::NotStarted;
    return s->state.load() == HttpState::Running ? HttpFailure::None : s->failure.load();
}

int HttpStatusOf(const HttpTransfer& transfer) {
    const State* s = transfer.state();
    return s ? s->status.load() : 0;
}

HttpResult HttpGetWaiting(const HttpGet& request, int window,
                          const std::function<void(std::int64_t, std::int64_t)>& onPoll,
                          std::int64_t pollMs) {
    HttpTransfer transfer = StartHttpGet(request);

    // Escape cancels: through the window's own Escape shortcut when it has
    // one, else through one added for the wait and removed after it.
    int cancelEvent = 0;
    bool ownShortcut = false;
    if (window != 0 && platform::IsWindowOpen(window)) {
        cancelEvent = platform::ShortcutEvent(window, platform::kKeyEscape, 0);
        if (cancelEvent == 0 && platform::AddShortcut(window, platform::kKeyEscape, 0, kHttpCancelEvent)) {
            cancelEvent = kHttpCancelEvent;
            ownShortcut = true;
        }
    }

    if (pollMs < 1) pollMs = 1;
    HttpResult result;
    std::int64_t nextPoll = platform::NowMs() + pollMs;
    while (PollHttp(transfer) == HttpState::Running) {
        const std::int64_t now = platform::NowMs();
        if (now >= nextPoll) {
            if (onPoll) onPoll(HttpBytesReceived(transfer), HttpBytesExpected(transfer));
            nextPoll = now + pollMs;
        }
        const std::int64_t wait = nextPoll - now < kWaitStepMs ? std::max<std::int64_t>(nextPoll - now, 1) : kWaitStepMs;
        const platform::Event event = platform::WaitEvent(wait);
        if (cancelEvent != 0 && event.kind == platform::EventKind::Menu && event.window == window &&
            event.object == cancelEvent) {
            result.cancelled = true;
            AbortHttp(transfer);
        }
    }
    if (ownShortcut) platform::RemoveShortcut(window, platform::kKeyEscape, 0);

    const HttpState state = PollHttp(transfer);
    result.ok = state == HttpState::Finished;
    result.cancelled = result.cancelled && state == HttpState::Aborted;
    result.failure = HttpFailureOf(transfer);
    result.status = HttpStatusOf(transfer);
    result.bytes = HttpBytesReceived(transfer);
    if (result.ok) result.body = TakeHttpBody(transfer);
    return result;
}

void SetHttpTestHooks(const HttpTestHooks& hooks) {
    std::lock_guard<std::mutex> lock(g_hooksLock);
    g_hooks = hooks;
}

}  // namespace core

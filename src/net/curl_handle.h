#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

// What the clients of this folder share. Nothing outside it includes this header.
namespace teskar {

/// Header lines or recipients, as libcurl takes them.
class CurlList {
public:
    void append(const QByteArray& line);
    curl_slist* get() const { return list_.get(); }

private:
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> list_{nullptr, curl_slist_free_all};
};

/// A libcurl handle that is safe in any thread and verifies the certificate and name of every TLS peer: against the
/// system's authorities, or against those of the file that the environment variable SSL_CERT_FILE names.
class CurlHandle {
public:
    CurlHandle();

    /// Forgets the options of the last transfer; cookies stay.
    void reset();

    template <class Argument>
    void set(CURLoption option, Argument argument)
    {
        check(curl_easy_setopt(get(), option, argument));
    }
    void set(CURLoption option, const QString& text) { set(option, text.toUtf8().constData()); }

    CURLcode perform();
    /// The reason for the failure `code` of the last transfer.
    QString reason(CURLcode code) const;
    CURL* get() const { return handle_.get(); }

private:
    void check(CURLcode code) const;

    std::array<char, CURL_ERROR_SIZE> reason_{};
    std::unique_ptr<CURL, void (*)(CURL*)> handle_;
};

/// Ends a transfer whose server stays silent for too long, or as soon as `stop_requested` says so. libcurl's own
/// time-out would end a slow transfer too.
class SilenceWatch {
public:
    explicit SilenceWatch(std::chrono::milliseconds timeout, std::function<bool()> stop_requested = {})
        : timeout_(timeout), stop_requested_(std::move(stop_requested))
    {
    }

    /// Starts watching the handle's next transfer.
    void watch(CurlHandle& curl);
    /// For a sign of life other than the bytes of a body.
    void restart() { silence_.start(); }
    /// From now on the server may stay silent for `timeout`.
    void allow(std::chrono::milliseconds timeout)
    {
        timeout_ = timeout;
        restart();
    }
    /// Whether the transfer was ended because a stop was asked for.
    bool stopped() const { return stopped_; }

    /// Whether a transfer with this result has run out of time.
    static bool timed_out(CURLcode code)
    {
        return code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_OPERATION_TIMEDOUT;
    }

private:
    static int on_progress(void* user, curl_off_t to_get, curl_off_t got, curl_off_t to_send, curl_off_t sent);

    std::chrono::milliseconds timeout_;
    std::function<bool()> stop_requested_;
    QElapsedTimer silence_;
    curl_off_t moved_ = 0;
    bool stopped_ = false;
};

} // namespace teskar

#include "net/curl_handle.h"

#include "base/error.h"

namespace teskar {

void CurlList::append(const QByteArray& line)
{
    curl_slist* head = curl_slist_append(list_.get(), line.constData());
    if (!head)
        throw std::bad_alloc();
    if (!list_)
        list_.reset(head);
}

CurlHandle::CurlHandle() : handle_(curl_easy_init(), curl_easy_cleanup)
{
    if (!handle_)
        throw Error("无法初始化网络组件。");
    reset();
}

void CurlHandle::reset()
{
    curl_easy_reset(get());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ERRORBUFFER, reason_.data());
    if (const QString authorities = qEnvironmentVariable("SSL_CERT_FILE"); !authorities.isEmpty())
        set(CURLOPT_CAINFO, authorities);
}

CURLcode CurlHandle::perform()
{
    return curl_easy_perform(get());
}

QString CurlHandle::reason(CURLcode code) const
{
    return QString::fromUtf8(reason_[0] != '\0' ? reason_.data() : curl_easy_strerror(code));
}

void CurlHandle::check(CURLcode code) const
{
    if (code != CURLE_OK)
        throw Error(curl_easy_strerror(code));
}

} // namespace teskar

#pragma once

namespace WebUtils
{
// Counted process-wide set-up of libcurl: the first live instance initialises the
// library, the last one to go cleans it up.
class CurlInstance
{
public:
    CurlInstance();
    ~CurlInstance();

    CurlInstance(const CurlInstance&) = delete;
    CurlInstance& operator=(const CurlInstance&) = delete;

private:
    // An instance whose set-up failed is not counted, so it must not uncount either.
    bool m_counted = false;
};
} // namespace WebUtils

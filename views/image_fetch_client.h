// What a page view is told by the image downloads it started: each one, as
// it ends, whether it arrived, failed or was aborted.
#pragma once

class cImageDownload;

class cImageFetchClient {
public:
    virtual ~cImageFetchClient() = default;
    virtual void ImageFetchDone(cImageDownload* task, bool aborted) = 0;
};

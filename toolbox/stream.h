// cStream: the one byte-stream abstraction (a position and four primitives),
// with a memory kind ("ram ") and a file kind ("file"). Reads never go past
// the bytes that exist: a short read delivers what is there and answers -39.
#pragma once
#include <cstdint>

#include "toolbox/dyn_array.h"
#include "toolbox/file_io.h"
#include "toolbox/fourcc.h"
#include "toolbox/result.h"

inline constexpr FourCC kMemoryStreamKind = MakeFourCC("ram ");
inline constexpr FourCC kFileStreamKind = MakeFourCC("file");

class cStream {
public:
    virtual ~cStream() = default;
    virtual FourCC GetKind() const = 0;
    // Copies the next length bytes of this stream to the target's position.
    virtual ResultCode CopyTo(cStream& target, std::int32_t length);
    virtual ResultCode GetSize(std::int32_t* size) = 0;
    // At the position, without moving it.
    virtual ResultCode WriteBytes(const void* bytes, std::int32_t length) = 0;
    virtual ResultCode ReadBytes(void* bytes, std::int32_t length) = 0;

    // Advances the position on success.
    ResultCode Write(const void* bytes, std::int32_t length);
    // Delivers at most the bytes between the position and the end; -39 when
    // that is fewer than asked. `delivered`, when given, receives the count.
    ResultCode Read(void* bytes, std::int32_t length, std::int32_t* delivered = nullptr);

    std::int32_t GetPosition() const { return position_; }
    void SetPosition(std::int32_t position) { position_ = position < 0 ? 0 : position; }

protected:
    std::int32_t position_ = 0;
};

class cMemoryStream : public cStream {
public:
    explicit cMemoryStream(std::int32_t growStep = 64, bool temporary = false);

    FourCC GetKind() const override { return kMemoryStreamKind; }
    ResultCode CopyTo(cStream& target, std::int32_t length) override;
    ResultCode GetSize(std::int32_t* size) override;
    ResultCode WriteBytes(const void* bytes, std::int32_t length) override;
    ResultCode ReadBytes(void* bytes, std::int32_t length) override;

    void Clear();
    // Direct access for readers that know the kind.
    cDynArray& Bytes() { return bytes_; }
    const cDynArray& Bytes() const { return bytes_; }

private:
    cDynArray bytes_;
};

// Reads and writes an open file of the file layer at offsets from its
// start. The file is not owned: the stream never closes it.
class cFileStream : public cStream {
public:
    explicit cFileStream(FileNumber file);

    FourCC GetKind() const override { return kFileStreamKind; }
    ResultCode GetSize(std::int32_t* size) override;
    ResultCode WriteBytes(const void* bytes, std::int32_t length) override;
    ResultCode ReadBytes(void* bytes, std::int32_t length) override;

    FileNumber File() const { return fd_; }

private:
    FileNumber fd_;
    std::int32_t cachedSize_ = -1;
};

// Test equipment: a stream buffer that shows every occurrence of a text (a
// test server's address) under a name of its own, line by line, so goldens
// do not depend on the port a server got.
#pragma once
#include <streambuf>
#include <string>
#include <utility>

class LineMask : public std::streambuf {
public:
    LineMask(std::streambuf* target, std::string name) : target_(target), name_(std::move(name)) {}
    ~LineMask() override { Flush(); }
    std::string text;  // empty: the lines pass unchanged

protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return 0;
        line_ += static_cast<char>(c);
        if (c == '\n') Flush();
        return c;
    }
    int sync() override {
        Flush();
        return target_->pubsync();
    }
    std::streambuf* Target() const { return target_; }

private:
    void Flush() {
        if (!text.empty())
            for (std::size_t at = line_.find(text); at != std::string::npos; at = line_.find(text, at + name_.size()))
                line_.replace(at, text.size(), name_);
        target_->sputn(line_.data(), static_cast<std::streamsize>(line_.size()));
        line_.clear();
    }

    std::streambuf* target_;
    std::string name_;
    std::string line_;
};

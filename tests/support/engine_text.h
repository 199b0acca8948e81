// Engine text in tests: what an engine holds, and replacing all of it.
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "engine/flow_engine.h"

inline std::string EngineText(const cFlowEngine& engine) {
    return std::string(reinterpret_cast<const char*>(engine.Text().Bytes()), engine.Text().Length());
}

inline void PutEngineText(cFlowEngine& engine, const std::string& text) {
    cDataRef ref;
    ref.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    ASSERT_EQ(engine.Replace(cTextRange(0, engine.Text().Length()), cInsertSpec(ref, nullptr, nullptr)),
              kNoErr);
}

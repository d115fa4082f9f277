// How a failed comparison shows the values the tests compare: by their fields, texts in
// quotes with their UTF-8 as it is (control bytes and quotes escaped), instead of their bytes.
// GoogleTest finds these by the type's namespace; a test that compares one of these types
// includes this header (test_support.h does).
#pragma once

#include <iosfwd>

namespace kalvores {

struct TDevise;
struct TNumberFormat;
struct TMarkers;
struct TEcbRate;
enum class TMsgKind;
enum class TExtractOutcome;
struct TExtractResult;

void PrintTo(const TDevise& devise, std::ostream* os);
void PrintTo(const TNumberFormat& format, std::ostream* os);
void PrintTo(const TMarkers& markers, std::ostream* os);
void PrintTo(const TEcbRate& rate, std::ostream* os);
void PrintTo(TMsgKind kind, std::ostream* os);
void PrintTo(TExtractOutcome outcome, std::ostream* os);
void PrintTo(const TExtractResult& result, std::ostream* os);

}  // namespace kalvores

namespace testing_support {

struct TMessage;

void PrintTo(const TMessage& message, std::ostream* os);

}  // namespace testing_support

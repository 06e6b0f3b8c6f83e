#include "platform/log_redactor.h"

#include <gtest/gtest.h>

using ravelin::platform::LogRedactor;

namespace {

struct RedactionCase {
    const char* name;
    QString input;
    QString expected;
};

TEST(LogRedactor, RemovesCredentialsAndKeepsTheRest)
{
    const RedactionCase cases[] = {
        {"plain text", "Box suppliers failed to open", "Box suppliers failed to open"},
        {"url without query", "GET https://example.com/a/b failed", "GET https://example.com/a/b failed"},
        {"url query", "GET https://firebasestorage.example/v0/b/x/o/logo.png?alt=media&token=abc-123 failed",
         "GET https://firebasestorage.example/v0/b/x/o/logo.png?[redacted] failed"},
        {"url query and fragment", "see http://host:8080/p?q=1#frag", "see http://host:8080/p?[redacted]"},
        {"url fragment only", "https://host/cb#access_token=zzz", "https://host/cb#[redacted]"},
        {"url user information", "https://user:pa55word@host/path", "https://[redacted]@host/path"},
        {"url in quotes ends at the quote", "url \"https://h/p?k=v\" done", "url \"https://h/p?[redacted]\" done"},
        {"upper-case scheme", "HTTPS://H/P?k=v", "HTTPS://H/P?[redacted]"},
        {"authorization header", "Authorization: Bearer abc.def\nnext line", "Authorization: [redacted]\nnext line"},
        {"header mid-line, case ignored", "sent cookie: sid=42; theme=dark", "sent cookie: [redacted]"},
        {"set-cookie header", "Set-Cookie: sid=42", "Set-Cookie: [redacted]"},
        {"proxy header", "  Proxy-Authorization: Basic dXNlcjpwYXNz", "  Proxy-Authorization: [redacted]"},
        {"shopify token header", "X-Shopify-Access-Token: shpat_123", "X-Shopify-Access-Token: [redacted]"},
        {"header ending in -Key", "x-api-key: sk-1\r\nHost: a", "x-api-key: [redacted]\r\nHost: a"},
        {"header ending in -Secret", "Client-Secret:s3cr3t", "Client-Secret:[redacted]"},
        {"quoted json key", "{\"X-Goog-Api-Key\": \"AIza\"}", "{\"X-Goog-Api-Key\": [redacted]"},
        {"ordinary header kept", "Content-Type: application/json", "Content-Type: application/json"},
        {"longer name is not the header", "MyCookie: 1", "MyCookie: 1"},
        {"bearer anywhere", "token was bearer eyJhbGciOi.x-y_z, retrying", "token was bearer [redacted], retrying"},
        {"already redacted stays the same", "https://h/p?[redacted] Authorization: [redacted]",
         "https://h/p?[redacted] Authorization: [redacted]"},
    };
    const LogRedactor redactor;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(redactor.redact(row.input), row.expected);
    }
}

TEST(LogRedactor, MasksRegisteredSecretsLongestFirstAndIgnoresShortOnes)
{
    LogRedactor redactor;
    redactor.addSecret("abcd");
    redactor.addSecret("abcdefgh");
    redactor.addSecret("xyz");
    redactor.addSecret("   a  ");
    EXPECT_EQ(redactor.redact("key abcdefgh, pin abcd, xyz and a"), "key [redacted], pin [redacted], xyz and a");
    EXPECT_EQ(redactor.redact("https://h/abcdefgh/p?q"), "https://h/[redacted]/p?[redacted]");
}

} // namespace

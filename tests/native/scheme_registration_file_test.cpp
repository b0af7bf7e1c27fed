// The registry file of the machine-wide scheme registration, byte for byte.
#include <gtest/gtest.h>

#include "system/scheme_registration_file.h"

namespace chronodeck {
namespace {

// Builds the expected bytes independently of the code under test, low byte first: U+1F600 is the
// pair D83D DE00 and becomes 3D D8 00 DE.
std::string utf16le(std::u16string_view text) {
  std::string out;
  for (char16_t u : text) out += static_cast<char>(u & 0xff), out += static_cast<char>(u >> 8);
  return out;
}

TEST(SchemeRegistrationFile, ElevenCrLfLinesWithTheEscapedPath) {
  const std::string text = system::scheme_registration_text("C:\\Program Files\\Chronodeck\\chronodeck.exe");
  // The path's backslashes are doubled for the file format. In the command line the path and %1
  // also carry escaped quotation marks, so that the space in "Program Files" does not split the
  // command.
  EXPECT_EQ(text,
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\chronodeck]\r\n"
            "@=\"URL:cz.quorvex.chronodeck protocol\"\r\n"
            "\"URL Protocol\"=\"\"\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\chronodeck\\DefaultIcon]\r\n"
            "@=\"C:\\\\Program Files\\\\Chronodeck\\\\chronodeck.exe,0\"\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\chronodeck\\shell\\open\\command]\r\n"
            "@=\"\\\"C:\\\\Program Files\\\\Chronodeck\\\\chronodeck.exe\\\" \\\"%1\\\"\"\r\n");
}

TEST(SchemeRegistrationFile, BackslashesAreDoubledBeforeQuotationMarksAreEscaped) {
  EXPECT_EQ(system::escape_registry_path("C:\\a\"b\\"), "C:\\\\a\\\"b\\\\");
}

TEST(SchemeRegistrationFile, Utf16LittleEndianBehindTheByteOrderMark) {
  // A Czech user name and a character beyond the Basic Multilingual Plane.
  const std::string bytes = system::scheme_registration_file("C:\\Users\\Jiří\\\xF0\x9F\x98\x80\\c.exe");
  // U+FEFF with its low byte first, which marks the rest as little endian.
  ASSERT_EQ(bytes.substr(0, 2), "\xff\xfe");
  EXPECT_EQ(bytes.substr(2, utf16le(u"Windows").size()), utf16le(u"Windows"));
  EXPECT_NE(bytes.find(utf16le(u"@=\"C:\\\\Users\\\\Jiří\\\\\U0001F600\\\\c.exe,0\"\r\n")), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 4), utf16le(u"\r\n"));  // no terminating zero
  // Every unit takes two bytes, so an odd size would mean a torn one.
  EXPECT_EQ(bytes.size() % 2, 0u);
}

TEST(SchemeRegistrationFile, IllFormedBytesBecomeReplacementCharacters) {
  const std::string bytes = system::scheme_registration_file("C:\\\xff.exe");
  // The single byte 0xFF is not valid UTF-8; it becomes one U+FFFD, and the text around it
  // survives.
  EXPECT_NE(bytes.find(utf16le(u"C:\\\\\uFFFD.exe,0")), std::string::npos);
}

}  // namespace
}  // namespace chronodeck

/*
 * Checks how upload-form bodies are read. MultipartBoundary takes the boundary from a
 * Content-Type. ParseMultipartForm splits a body on that boundary: plain fields become one
 * form-encoded parameter string, and file parts are kept whole with their field and file name.
 * TakePostBody picks between a plain body and an upload body by the request's content type, and
 * puts the files in the request's uploads. Modules read the rebuilt parameters through GetParam
 * and DecodeFormValue, the same way they read a plain form. A body that is cut short or malformed
 * is refused as a whole.
 */
#include "server/http/multipart.h"

#include <gtest/gtest.h>

#include "server/core/params.h"
#include "server/memo/memo_name.h"

namespace {

// A boundary shaped like those browsers generate; only its length and characters matter to the
// parser.
const std::string kBoundary = "----WebKitFormBoundary7MA4YWxkTrZu0gW";

// One part as a browser writes it, with the delimiter before it.
std::string Part(const std::string& disposition, const std::string& content,
                 const std::string& moreHeaders = "") {
  // Builds the delimiter line, the Content-Disposition header, any extra header lines (each must
  // end in CRLF), a blank line and the content. The CRLF after the content belongs to the next
  // delimiter, not to the content.
  return "--" + kBoundary + "\r\nContent-Disposition: form-data; " + disposition + "\r\n" + moreHeaders +
         "\r\n" + content + "\r\n";
}
// The closing delimiter: two dashes after the boundary.
std::string Close() { return "--" + kBoundary + "--\r\n"; }

// Type and parameter names match regardless of case. A quoted boundary keeps its spaces and
// semicolons, the space after a semicolon is optional, and the boundary may follow other
// parameters. Other types, multipart/mixed, and a missing or empty boundary give no boundary.
TEST(MultipartBoundary, OnlyFormDataWithAUsableBoundary) {
  const struct {
    const char* contentType;
    const char* boundary;  // nullptr: not an upload form
  } cases[] = {
      {"multipart/form-data; boundary=----WebKitFormBoundaryAbC", "----WebKitFormBoundaryAbC"},
      {"Multipart/Form-Data; BOUNDARY=\"a b;c\"", "a b;c"},
      {"multipart/form-data;boundary=x; charset=Shift_JIS", "x"},
      {"multipart/form-data; charset=x; boundary=y", "y"},
      {"application/x-www-form-urlencoded", nullptr},
      {"", nullptr},
      {"multipart/mixed; boundary=x", nullptr},
      {"multipart/form-data", nullptr},
      {"multipart/form-data; boundary=", nullptr},
      {"multipart/form-data; boundary=\"\"", nullptr},
  };
  for (const auto& c : cases) {
    std::optional<std::string> boundary = MultipartBoundary(c.contentType);
    if (c.boundary == nullptr) {
      EXPECT_FALSE(boundary) << c.contentType;
    } else {
      ASSERT_TRUE(boundary) << c.contentType;
      EXPECT_EQ(*boundary, c.boundary);
    }
  }
  // 70 characters is the longest boundary accepted; 71 is refused.
  EXPECT_TRUE(MultipartBoundary("multipart/form-data; boundary=" + std::string(70, 'b')));
  EXPECT_FALSE(MultipartBoundary("multipart/form-data; boundary=" + std::string(71, 'b')));
}

TEST(ParseMultipartForm, FieldsBecomeParametersAndFilesStayWhole) {
  // File bytes that look like the format itself: line ends, dashes, a NUL.
  const std::string image = std::string("\x89PNG\r\n\x1A\n\0--", 12) + kBoundary + "x\r\n-\r\n";
  // The preamble before the first delimiter is skipped.
  const std::string body = "preamble\r\n" + Part("name=\"system\"", "ToDo") + Part("name=\"mode\"", "IconAdd") +
                           Part("name=\"note\"", "a b+c&d=e%\r\n\x93\xFA") +
                           Part("name=\"path\"; filename=\"sub\\\x95\\.png\"", image, "Content-Type: image/png\r\n") +
                           Part("name=\"other\"; filename=\"\"", "", "Content-Type: application/octet-stream\r\n") +
                           Close();
  std::optional<MultipartForm> form = ParseMultipartForm(body, kBoundary);
  ASSERT_TRUE(form);
  // Fields keep their body order. Space, "+", "&", "=", "%", CR, LF and high bytes are all
  // percent-encoded with capital hex digits, and the file parts add nothing here.
  EXPECT_EQ(form->params, "system=ToDo&mode=IconAdd&note=a%20b%2Bc%26d%3De%25%0D%0A%93%FA");
  ASSERT_EQ(form->files.size(), 2u);
  EXPECT_EQ(form->files[0].field, "path");
  EXPECT_EQ(form->files[0].fileName, "sub\\\x95\\.png");  // a Shift-JIS second byte "\" is kept
  EXPECT_EQ(form->files[0].content, image);
  EXPECT_EQ(form->files[1].field, "other");
  // A part with a filename parameter is a file even when that filename is empty.
  EXPECT_EQ(form->files[1].fileName, "");
  EXPECT_EQ(form->files[1].content, "");
  // The modules read the fields as from a plain form.
  EXPECT_EQ(GetParam(form->params, "mode", 5, 16), "IconAdd");
  EXPECT_EQ(DecodeFormValue(GetParam(form->params, "note", 5, 64)), "a b+c&d=e%\r\n\x93\xFA");
}

// The header name is lower case, FORM-DATA is upper case, filename comes before name, and the name
// is unquoted. A %22 inside the quoted filename becomes a quote. The part with no headers is
// dropped, and the quoted name keeps its semicolon.
TEST(ParseMultipartForm, HeaderNamesAndQuotedNamesAsBrowsersWriteThem) {
  const std::string body = "--" + kBoundary + "\r\ncontent-disposition: FORM-DATA; filename=\"a%22b.gif\"; name=f\r\n\r\n" +
                           "GIF89a\r\n--" + kBoundary + "\r\n\r\nno name\r\n" + Part("name=\"x;y\"", "1") + Close();
  std::optional<MultipartForm> form = ParseMultipartForm(body, kBoundary);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->params, "x%3By=1");  // the part without a name belongs to no field
  ASSERT_EQ(form->files.size(), 1u);
  EXPECT_EQ(form->files[0].field, "f");
  EXPECT_EQ(form->files[0].fileName, "a\"b.gif");
  EXPECT_EQ(form->files[0].content, "GIF89a");
}

// The whole body parses. Each variant below is refused: empty, cut inside the file, no closing
// delimiter, no delimiter at all, bytes after the boundary on the delimiter line, or headers with
// no blank line after them.
TEST(ParseMultipartForm, BodiesCutShortOrMalformedAreRefused) {
  const std::string whole = Part("name=\"system\"", "ToDo") + Part("name=\"path\"; filename=\"a.png\"", "PNGDATA") + Close();
  ASSERT_TRUE(ParseMultipartForm(whole, kBoundary));
  const std::string cases[] = {
      "",
      whole.substr(0, whole.find("PNGDATA") + 4),        // cut inside the file
      whole.substr(0, whole.rfind("--" + kBoundary)),    // closing delimiter missing
      "no delimiter at all",
      "--" + kBoundary + "x\r\n\r\nv\r\n" + Close(),     // text after the delimiter
      "--" + kBoundary + "\r\nContent-Disposition: form-data; name=a\r\n",  // headers never end
  };
  for (const std::string& body : cases) EXPECT_FALSE(ParseMultipartForm(body, kBoundary)) << body;
}

// All 256 byte values survive an encode and decode. No raw "&", "+", "=" or space is left, so an
// encoded value can never split or end a field.
TEST(EncodeFormValue, EveryDecoderGivesBackEveryByte) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::string encoded = EncodeFormValue(all);
  EXPECT_EQ(encoded.find_first_of("&+= "), std::string::npos);
  EXPECT_EQ(DecodeFormValue(encoded), all);
}

// A plain form's body is cut at its first CRLF.
TEST(TakePostBody, PlainFormsEndAtTheirLineEndUploadFormsAreParsed) {
  RequestInfo plain;
  plain.contentType = "application/x-www-form-urlencoded";
  std::string body = "system=Memo&comment=a\r\nignored";
  EXPECT_TRUE(TakePostBody(body, plain));
  EXPECT_EQ(body, "system=Memo&comment=a");

  // An upload body is replaced by its fields, and its file goes to uploads with the trailing CRLF
  // of its content intact.
  RequestInfo upload;
  upload.contentType = "multipart/form-data; boundary=" + kBoundary;
  body = Part("name=\"system\"", "ToDo") + Part("name=\"path\"; filename=\"i.ico\"", "ICO\r\n") + Close();
  EXPECT_TRUE(TakePostBody(body, upload));
  EXPECT_EQ(body, "system=ToDo");
  ASSERT_EQ(upload.uploads.size(), 1u);
  EXPECT_EQ(upload.uploads[0].content, "ICO\r\n");

  // A body with no closing delimiter is refused: the body is emptied and no upload is kept.
  RequestInfo cut;
  cut.contentType = upload.contentType;
  body = Part("name=\"system\"", "ToDo");
  EXPECT_FALSE(TakePostBody(body, cut));
  EXPECT_EQ(body, "");
  EXPECT_TRUE(cut.uploads.empty());
}

}  // namespace

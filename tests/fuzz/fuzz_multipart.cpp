// Upload forms. Half the inputs are a form built the way a browser sends
// one (a boundary, fields and files with any bytes, names escaped as
// browsers do, a preamble and an epilogue): each comes back whole, its
// text fields as parameters that decode to the bytes sent, its files
// unchanged and in order; a body cut anywhere before its closing
// delimiter is refused. The other half are raw bodies: whatever is taken
// is made of the body's own bytes, and the parameter text is
// form-encoded fields only.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "server/core/params.h"
#include "server/http/multipart.h"

namespace {

struct Part {
  std::string name;
  std::optional<std::string> fileName;
  std::string content;
};

// A name as a browser writes it into a quoted parameter.
std::string QuotedName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"')
      out += "%22";
    else if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else
      out += c;
  }
  return out + "\"";
}

// The boundary characters a sender may use, blank excepted.
std::string Boundary(FuzzedDataProvider& input) {
  static constexpr std::string_view kChars =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ'()+_,-./:=?";
  std::string boundary;
  size_t length = input.ConsumeIntegralInRange<size_t>(1, 70);
  for (size_t i = 0; i < length; ++i) boundary += kChars[input.ConsumeIntegralInRange<size_t>(0, kChars.size() - 1)];
  return boundary;
}

std::vector<std::pair<std::string, std::string>> DecodedFields(std::string_view params, std::string_view input) {
  std::vector<std::pair<std::string, std::string>> fields;
  if (params.empty()) return fields;
  for (size_t start = 0; start <= params.size();) {
    size_t end = std::min(params.find('&', start), params.size());
    std::string_view field = params.substr(start, end - start);
    size_t equals = field.find('=');
    FUZZ_CHECK(equals != std::string_view::npos && field.find('=', equals + 1) == std::string_view::npos, input);
    fields.emplace_back(DecodeFormValue(field.substr(0, equals)), DecodeFormValue(field.substr(equals + 1)));
    start = end + 1;
  }
  return fields;
}

void BuiltForm(FuzzedDataProvider& input, std::string_view data) {
  std::string boundary = Boundary(input);
  std::string delimiter = "\r\n--" + boundary;
  std::vector<Part> parts(input.ConsumeIntegralInRange<size_t>(0, 4));
  for (Part& part : parts) {
    part.name = input.ConsumeRandomLengthString(40);
    if (input.ConsumeBool()) part.fileName = input.ConsumeRandomLengthString(40);
    part.content = input.ConsumeRandomLengthString(400);
    // A name holding "%" reads back otherwise: browsers do not escape it.
    if (part.name.find('%') != std::string::npos) return;
    if (part.fileName && part.fileName->find('%') != std::string::npos) return;
    if (part.content.find(delimiter) != std::string::npos) return;
  }
  std::string preamble = input.ConsumeBool() ? input.ConsumeRandomLengthString(40) : std::string();
  if (preamble.find(delimiter) != std::string::npos || ("\r\n" + preamble).find(delimiter) != std::string::npos)
    return;
  std::string contentType = input.ConsumeBool() ? "multipart/form-data; boundary=\"" + boundary + "\""
                                                 : "Multipart/Form-Data ;\tBOUNDARY=\"" + boundary + "\"";
  FUZZ_CHECK(MultipartBoundary(contentType) == boundary, data);

  std::string body = preamble.empty() ? std::string() : preamble + "\r\n";
  for (const Part& part : parts) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + QuotedName(part.name);
    if (part.fileName) body += "; filename=" + QuotedName(*part.fileName) + "\r\nContent-Type: image/png";
    body += "\r\n\r\n" + part.content + "\r\n";
  }
  size_t closing = body.size();
  body += "--" + boundary + "--\r\n" + input.ConsumeRemainingBytesAsString();

  std::optional<MultipartForm> form = ParseMultipartForm(body, boundary);
  FUZZ_CHECK(form.has_value(), data);
  std::vector<std::pair<std::string, std::string>> fields = DecodedFields(form->params, data);
  size_t field = 0;
  size_t file = 0;
  for (const Part& part : parts) {
    if (part.fileName) {
      FUZZ_CHECK(file < form->files.size(), data);
      const UploadedFile& got = form->files[file++];
      FUZZ_CHECK(got.field == part.name && got.fileName == *part.fileName && got.content == part.content, data);
    } else {
      FUZZ_CHECK(field < fields.size(), data);
      FUZZ_CHECK(fields[field].first == part.name && fields[field].second == part.content, data);
      ++field;
    }
  }
  FUZZ_CHECK(field == fields.size() && file == form->files.size(), data);

  // Cut before the closing delimiter's end, the body is refused.
  size_t cut = data.size() % (closing + boundary.size() + 4);
  FUZZ_CHECK(!ParseMultipartForm(std::string_view(body).substr(0, cut), boundary), data);
}

void RawBody(FuzzedDataProvider& input, std::string_view data) {
  std::string contentType = input.ConsumeRandomLengthString(100);
  std::string body = input.ConsumeRemainingBytesAsString();
  std::optional<std::string> boundary = MultipartBoundary(contentType);
  if (!boundary) return;
  FUZZ_CHECK(!boundary->empty() && boundary->size() <= 70, data);
  FUZZ_CHECK(boundary->find_first_of("\r\n") == std::string::npos, data);
  std::optional<MultipartForm> form = ParseMultipartForm(body, *boundary);
  if (!form) return;
  FUZZ_CHECK(body.find("--" + *boundary) != std::string::npos, data);
  for (const UploadedFile& file : form->files) FUZZ_CHECK(body.find(file.content) != std::string::npos, data);
  for (char c : form->params)
    FUZZ_CHECK(std::string_view("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-._*%=&").find(c) !=
                   std::string_view::npos,
               data);
  for (const auto& [name, value] : DecodedFields(form->params, data))
    FUZZ_CHECK(body.find(value) != std::string::npos, data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FuzzedDataProvider input(data, size);
  if (input.ConsumeBool())
    BuiltForm(input, bytes);
  else
    RawBody(input, bytes);
  return 0;
}

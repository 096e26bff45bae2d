/*
 * Builds the inputs the updater tests need: scratch folders, ZIP bytes and signatures over them.
 * Archives are assembled in memory through libzip, while keys and signatures come from the
 * minisign program, started through a shell with its files in the key's own temporary folder. A
 * usual path is make_zip or simple_bundle for the body, then a MinisignKey signing method, whose
 * result file is read back and base64 encoded. Failures of minisign, and of most archive steps,
 * surface as std::runtime_error.
 */
#include "fixtures.hpp"

#include <sodium.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace corvane::web_update::testing {

Bytes to_bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

std::string base64(std::string_view text) {
  // The length macro counts the terminating NUL, so "abc" gets 5 bytes for "YWJj" plus NUL; the
  // resize below cuts the string at that NUL.
  std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                    text.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.find('\0'));
  return out;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that is missing or empty yields an empty string here, not an exception.
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::filesystem::path& path, std::string_view text) {
  // Creating the parents first lets a test write something like 0.4.0/index.html without making
  // the folder itself.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("corvane-wu-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

Bytes make_zip(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &error);
  if (za == nullptr) throw std::runtime_error("cannot create zip");
  // zip_close releases the archive's reference to src; this extra one keeps the buffer alive so
  // the finished bytes can be read back below.
  zip_source_keep(src);
  for (const auto& e : entries) {
    if (!e.name.empty() && e.name.back() == '/') {
      zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // The final 0 leaves ownership with the entry, and libzip reads the bytes at zip_close, so
    // entries must stay unchanged until then.
    zip_source_t* data = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
    const zip_int64_t index = zip_file_add(za, e.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("cannot add " + e.name);
    const auto i = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(za, i, e.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    if (e.encrypt && zip_file_set_encryption(za, i, ZIP_EM_AES_256, "secret") != 0) {
      throw std::runtime_error("cannot encrypt");
    }
  }
  if (zip_close(za) != 0) throw std::runtime_error("cannot write zip");
  zip_source_open(src);
  // The source has to be reopened for reading after the close; seeking to the end gives the size,
  // and the second seek rewinds before the copy.
  zip_source_seek(src, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(src);
  zip_source_seek(src, 0, SEEK_SET);
  Bytes out(static_cast<std::size_t>(size));
  zip_source_read(src, out.data(), out.size());
  zip_source_close(src);
  zip_source_free(src);
  return out;
}

Bytes simple_bundle(std::string_view marker) {
  return make_zip({{"index.html", "<!doctype html><title>" + std::string(marker) + "</title>"},
                   {"assets/app.js", "console.log('" + std::string(marker) + "');"}});
}

bool run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// dir_ is declared before the two paths, so its folder already exists when they are built from it.
MinisignKey::MinisignKey() : public_(dir_.path() / "key.pub"), secret_(dir_.path() / "key.sec") {
  if (!run("minisign -G -W -p " + public_.string() + " -s " + secret_.string() +
           " >/dev/null 2>&1")) {
    throw std::runtime_error("minisign -G failed");
  }
}

std::string MinisignKey::public_key_b64() const {
  return base64(read_file(public_));
}

std::string MinisignKey::sign(const Bytes& data, std::string_view trusted_comment,
                              bool legacy) const {
  // File names are fixed, so each call overwrites the previous data, comment and signature; calls
  // on one key must not overlap.
  const auto file = dir_.path() / "data.bin";
  write_file(file, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  const auto comment_file = dir_.path() / "comment.txt";
  write_file(comment_file, trusted_comment);
  // The comment goes through a file so tabs and quotes survive the shell unchanged.
  const std::string cmd = "minisign -S -s " + secret_.string() + (legacy ? " -l" : "") + " -m " +
                          file.string() + " -x " + file.string() + ".minisig -t \"$(cat " +
                          comment_file.string() + ")\" >/dev/null 2>&1";
  if (!run(cmd)) throw std::runtime_error("minisign -S failed");
  return read_file(file.string() + ".minisig");
}

std::vector<std::string> MinisignKey::sign_many_b64(
    const Bytes& data, const std::vector<std::string>& versions) const {
  const auto file = dir_.path() / "many.bin";
  write_file(file, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  std::string list;
  for (const auto& v : versions) list += v + "\n";
  write_file(dir_.path() / "versions.txt", list);
  // Starting minisign from this (possibly sanitized, large) process is slow; one shell
  // starts them all.
  const std::string cmd =
      "xargs -P 2 -I{} -a " + (dir_.path() / "versions.txt").string() + " sh -c 'minisign -S -s " +
      secret_.string() + " -m " + file.string() + " -x " + file.string() +
      ".{}.minisig -t \"$(printf \"timestamp:1\\tversion:{}\")\" >/dev/null 2>&1'";
  if (!run(cmd)) throw std::runtime_error("minisign -S failed");
  std::vector<std::string> out;
  // Reading back by version name keeps the results in input order, whichever signer finished
  // first.
  for (const auto& v : versions)
    out.push_back(base64(read_file(file.string() + "." + v + ".minisig")));
  return out;
}

}  // namespace corvane::web_update::testing

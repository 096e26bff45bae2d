#include "web_update/extract.hpp"

#include <fcntl.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

#include "web_update/bundle_path.hpp"
#include "web_update/file_io.hpp"

namespace corvane::web_update {

namespace {

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;
using ZipEntry = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Entries are copied through this much memory at a time.
constexpr std::size_t kChunkBytes = 1 << 20;

std::expected<ZipArchive, std::string> open_archive(std::span<const std::uint8_t> bundle) {
  zip_error_t error;
  zip_error_init(&error);
  // The source borrows the caller's bytes; nothing is copied.
  zip_source_t* source = zip_source_buffer_create(bundle.data(), bundle.size(), 0, &error);
  if (source == nullptr) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return std::unexpected("cannot read the bundle: " + text);
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    zip_source_free(source);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return std::unexpected("cannot read the bundle: " + text);
  }
  zip_error_fini(&error);
  return ZipArchive(archive);
}

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

std::string fs_error(std::string_view action, const std::filesystem::path& path,
                     const std::error_code& ec) {
  return std::string(action) + " " + path.string() + ": " + ec.message();
}

std::uint64_t little_endian(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
  std::uint64_t v = 0;
  for (int k = width - 1; k >= 0; --k) v = (v << 8) | bytes[at + static_cast<std::size_t>(k)];
  return v;
}

// The ZIP reader shows a NUL inside an entry name as a space, so names are checked for NUL
// on the stored central directory itself. Gives, in central-directory order, whether each
// entry's stored name holds a NUL; empty when the directory cannot be walked (the reader
// then decides about the archive's structure).
std::vector<bool> names_with_nul(std::span<const std::uint8_t> zip) {
  const auto fits = [&](std::uint64_t at, std::uint64_t n) {
    return at <= zip.size() && n <= zip.size() - at;
  };
  if (zip.size() < 22) return {};
  std::size_t eocd = zip.size() - 22;
  const std::size_t lowest = zip.size() > 22 + 65535 ? zip.size() - 22 - 65535 : 0;
  while (little_endian(zip, eocd, 4) != 0x06054b50) {
    if (eocd == lowest) return {};
    --eocd;
  }
  std::uint64_t count = little_endian(zip, eocd + 10, 2);
  std::uint64_t offset = little_endian(zip, eocd + 16, 4);
  if ((count == 0xFFFF || offset == 0xFFFFFFFF) && eocd >= 20 &&
      little_endian(zip, eocd - 20, 4) == 0x07064b50) {
    const std::uint64_t record = little_endian(zip, eocd - 20 + 8, 8);
    if (!fits(record, 56) || little_endian(zip, record, 4) != 0x06064b50) return {};
    count = little_endian(zip, record + 32, 8);
    offset = little_endian(zip, record + 48, 8);
  }
  std::vector<bool> flags;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!fits(offset, 46) || little_endian(zip, offset, 4) != 0x02014b50) return {};
    const std::uint64_t name_length = little_endian(zip, offset + 28, 2);
    const std::uint64_t rest =
        name_length + little_endian(zip, offset + 30, 2) + little_endian(zip, offset + 32, 2);
    if (!fits(offset + 46, rest)) return {};
    const auto name = zip.subspan(offset + 46, name_length);
    flags.push_back(std::ranges::find(name, std::uint8_t{0}) != name.end());
    offset += 46 + rest;
  }
  return flags;
}

}  // namespace

std::optional<std::filesystem::path> enclosed_name(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  if (!name.empty() && is_separator(name.front())) return std::nullopt;  // root or UNC
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !is_separator(name[end])) ++end;
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      // A drive ("C:x", also after other parts), a device name, or dots and spaces only.
      if (!is_plain_name(part)) return std::nullopt;
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::filesystem::path out;
  for (const auto part : parts) out /= path_from_utf8(part);
  return out;
}

std::expected<void, std::string> extract_bundle(std::span<const std::uint8_t> bundle,
                                                const std::filesystem::path& target,
                                                std::uint64_t limit) {
  auto archive = open_archive(bundle);
  if (!archive) return std::unexpected(archive.error());
  zip_t* za = archive->get();

  const zip_int64_t count = zip_get_num_entries(za, 0);
  const std::vector<bool> nul_names = names_with_nul(bundle);
  std::vector<std::uint8_t> buffer;
  std::uint64_t total = 0;
  for (zip_int64_t index = 0; index < count; ++index) {
    const auto i = static_cast<zip_uint64_t>(index);
    // Strict decoding: UTF-8 when the entry's flag says so, code page 437 otherwise.
    const char* raw_name = zip_get_name(za, i, ZIP_FL_ENC_STRICT);
    if (raw_name == nullptr) return std::unexpected(zip_error_strerror(zip_get_error(za)));
    const std::string_view name(raw_name);

    const bool stored_nul = i < nul_names.size() && nul_names[i];
    const auto relative = enclosed_name(name);
    if (stored_nul || !relative)
      return std::unexpected("unsafe path in bundle: " + std::string(name));
    const std::filesystem::path out_path = target / *relative;

    std::error_code ec;
    if (!name.empty() && is_separator(name.back())) {
      std::filesystem::create_directories(out_path, ec);
      if (ec) return std::unexpected(fs_error("cannot create folder", out_path, ec));
      continue;
    }
    std::filesystem::create_directories(out_path.parent_path(), ec);
    if (ec) return std::unexpected(fs_error("cannot create folder", out_path.parent_path(), ec));

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, i, 0, &st) != 0) {
      return std::unexpected(zip_error_strerror(zip_get_error(za)));
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      return std::unexpected("encrypted entries are not supported: " + std::string(name));
    }
    ZipEntry entry(zip_fopen_index(za, i, 0));
    if (!entry) {
      return std::unexpected("cannot read " + std::string(name) + ": " +
                             zip_error_strerror(zip_get_error(za)));
    }

    Fd out(::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.get() < 0) return std::unexpected(errno_text("cannot create", out_path));

    // Never read past one byte beyond the limit, whatever size the archive declares: the
    // checksum is verified by the reader when it reaches the end of the entry.
    const std::uint64_t allowed = limit + 1 - total;
    std::uint64_t read = 0;
    if (buffer.empty()) buffer.resize(kChunkBytes);
    while (read < allowed) {
      const zip_uint64_t want = std::min<std::uint64_t>(buffer.size(), allowed - read);
      const zip_int64_t n = zip_fread(entry.get(), buffer.data(), want);
      if (n < 0) {
        return std::unexpected("cannot read " + std::string(name) + ": " +
                               zip_file_strerror(entry.get()));
      }
      if (n == 0) break;
      read += static_cast<std::uint64_t>(n);
      if (total + read > limit) break;
      if (!write_all(out, std::span(buffer.data(), static_cast<std::size_t>(n)))) {
        return std::unexpected(errno_text("cannot write", out_path));
      }
    }
    total += read;
    if (total > limit) return std::unexpected("the bundle is too large");
    if (out.close() != 0) return std::unexpected(errno_text("cannot write", out_path));
  }
  return {};
}

}  // namespace corvane::web_update

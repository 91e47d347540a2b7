#include "words/mecab_words.hpp"

#include <cstddef>
#include <string>

#ifdef ZUNKARO_HAS_MECAB
#include <dlfcn.h>
#include <mecab.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "encoding/utf8.hpp"
#endif

namespace zunkaro::words {

#ifndef ZUNKARO_HAS_MECAB

bool MecabBuilt() noexcept { return false; }

struct MecabSplitter::Tagger {};

MecabSplitter::MecabSplitter() {
  throw MecabError("this build has no MeCab: install libmecab-dev and mecab-ipadic-utf8 and rebuild");
}

MecabSplitter::~MecabSplitter() = default;

void MecabSplitter::Split(std::string_view /*text*/,
                          const std::function<void(std::string_view)>& /*emit*/) {}

#else

bool MecabBuilt() noexcept { return true; }

namespace {

// Lines are handed to MeCab one at a time, and none longer than this: its
// lattice grows with the line.
constexpr std::size_t kMaxLine = 64 * 1024;

// The ipadic feature of a node: 品詞,品詞細分類1,品詞細分類2,品詞細分類3,
// 活用型,活用形,原形,読み,発音. Its fields, up to the base form.
struct Feature {
  std::string_view Pos;
  std::string_view Sub1;
  std::string_view Base;  // empty when the feature has no seventh field
};

Feature ReadFeature(const char* feature) noexcept {
  std::string_view rest = feature;
  std::array<std::string_view, 7> fields{};
  std::size_t count = 0;
  while (count < fields.size()) {
    const std::size_t comma = rest.find(',');
    fields[count++] = rest.substr(0, comma);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return {fields[0], fields[1], count == fields.size() ? fields[6] : std::string_view{}};
}

// Whether the feature begins with 名詞, 動詞 or 形容詞: the particles,
// auxiliaries and symbols, most of a text, are left out without reading
// their features further.
bool MayCount(const char* feature) noexcept {
  return std::strncmp(feature, "名詞,", std::strlen("名詞,")) == 0 ||
         std::strncmp(feature, "動詞,", std::strlen("動詞,")) == 0 ||
         std::strncmp(feature, "形容詞,", std::strlen("形容詞,")) == 0;
}

bool Counted(const Feature& f) noexcept {
  using namespace std::string_view_literals;
  if (f.Pos == "名詞"sv) {
    return f.Sub1 != "数"sv && f.Sub1 != "非自立"sv && f.Sub1 != "代名詞"sv && f.Sub1 != "接尾"sv;
  }
  if (f.Pos == "動詞"sv || f.Pos == "形容詞"sv) return f.Sub1 != "非自立"sv;
  return false;
}

// MeCab's functions, from its library, loaded when the first splitter is
// made (dlopen): a run that reads no words with MeCab does not load it.
struct MecabCalls {
  decltype(&::mecab_model_new) ModelNew = nullptr;
  decltype(&::mecab_model_destroy) ModelDestroy = nullptr;
  decltype(&::mecab_model_dictionary_info) DictionaryInfo = nullptr;
  decltype(&::mecab_model_new_tagger) NewTagger = nullptr;
  decltype(&::mecab_model_new_lattice) NewLattice = nullptr;
  decltype(&::mecab_destroy) Destroy = nullptr;
  decltype(&::mecab_lattice_destroy) LatticeDestroy = nullptr;
  decltype(&::mecab_lattice_set_sentence2) SetSentence = nullptr;
  decltype(&::mecab_parse_lattice) ParseLattice = nullptr;
  decltype(&::mecab_lattice_get_bos_node) FirstNode = nullptr;
  decltype(&::mecab_lattice_strerror) LatticeError = nullptr;
  decltype(&::mecab_strerror) Error = nullptr;
};

// `name` of `library` into `function`; a library without it is no MeCab.
template <typename Function>
void Load(void* library, Function& function, const char* name) {
  void* const symbol = dlsym(library, name);
  if (symbol == nullptr) throw MecabError(std::string("MeCab's library has no ") + name + ": install libmecab2");
  // POSIX's way from an object pointer to a function pointer.
  std::memcpy(&function, &symbol, sizeof function);
}

// Loaded once, by the first splitter; a failure is said again by the next.
const MecabCalls& Calls() {
  static const MecabCalls calls = [] {
    void* const library = dlopen(ZUNKARO_MECAB_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      throw MecabError(std::string("MeCab cannot be loaded (") + dlerror() + "): install libmecab2");
    }
    MecabCalls c;
    Load(library, c.ModelNew, "mecab_model_new");
    Load(library, c.ModelDestroy, "mecab_model_destroy");
    Load(library, c.DictionaryInfo, "mecab_model_dictionary_info");
    Load(library, c.NewTagger, "mecab_model_new_tagger");
    Load(library, c.NewLattice, "mecab_model_new_lattice");
    Load(library, c.Destroy, "mecab_destroy");
    Load(library, c.LatticeDestroy, "mecab_lattice_destroy");
    Load(library, c.SetSentence, "mecab_lattice_set_sentence2");
    Load(library, c.ParseLattice, "mecab_parse_lattice");
    Load(library, c.FirstNode, "mecab_lattice_get_bos_node");
    Load(library, c.LatticeError, "mecab_lattice_strerror");
    Load(library, c.Error, "mecab_strerror");
    return c;
  }();
  return calls;
}

bool IsUtf8Charset(std::string_view charset) noexcept {
  std::string lower(charset);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "utf-8" || lower == "utf8";
}

}  // namespace

struct MecabSplitter::Tagger {
  mecab_model_t* Model = nullptr;
  mecab_t* Mecab = nullptr;
  mecab_lattice_t* Lattice = nullptr;

  Tagger() = default;
  Tagger(const Tagger&) = delete;
  Tagger& operator=(const Tagger&) = delete;
  ~Tagger() {
    if (Lattice != nullptr) Calls().LatticeDestroy(Lattice);
    if (Mecab != nullptr) Calls().Destroy(Mecab);
    if (Model != nullptr) Calls().ModelDestroy(Model);
  }

  void Parse(std::string_view line, const std::function<void(std::string_view)>& emit) {
    const MecabCalls& calls = Calls();
    calls.SetSentence(Lattice, line.data(), line.size());
    if (calls.ParseLattice(Mecab, Lattice) == 0) {
      throw MecabError(std::string("MeCab cannot read a line: ") + calls.LatticeError(Lattice));
    }
    for (const mecab_node_t* node = calls.FirstNode(Lattice); node != nullptr;
         node = node->next) {
      if (node->stat != MECAB_NOR_NODE && node->stat != MECAB_UNK_NODE) continue;
      if (!MayCount(node->feature)) continue;
      const Feature feature = ReadFeature(node->feature);
      if (!Counted(feature)) continue;
      if (feature.Base.empty() || feature.Base == "*") {
        emit(std::string_view(node->surface, node->length));
      } else {
        emit(feature.Base);
      }
    }
  }
};

MecabSplitter::MecabSplitter() : tagger_(std::make_unique<Tagger>()) {
  // The IPA dictionary by its own directory, so that the words do not
  // depend on which dictionary the system or the user chose for the mecab
  // command; and no resource file, so that no user dictionary comes in.
  const char* dicdir = ZUNKARO_MECAB_DICDIR;
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::path(dicdir) / "sys.dic", error)) {
    throw MecabError(std::string("MeCab's dictionary is not in ") + dicdir + ": install mecab-ipadic-utf8");
  }
  std::array<const char*, 5> args{"zunkaro", "-r", "/dev/null", "-d", dicdir};
  // mecab_model_new takes char**, though it only reads them.
  std::array<std::string, args.size()> copies;
  std::array<char*, args.size()> argv{};
  for (std::size_t i = 0; i < args.size(); ++i) {
    copies[i] = args[i];
    argv[i] = copies[i].data();
  }
  const MecabCalls& calls = Calls();
  tagger_->Model = calls.ModelNew(static_cast<int>(argv.size()), argv.data());
  if (tagger_->Model == nullptr) {
    throw MecabError(std::string("MeCab cannot load its dictionary in ") + dicdir + " (" +
                     calls.Error(nullptr) + "): install mecab-ipadic-utf8");
  }
  const mecab_dictionary_info_t* info = calls.DictionaryInfo(tagger_->Model);
  if (info == nullptr || info->charset == nullptr || !IsUtf8Charset(info->charset)) {
    throw MecabError(std::string("MeCab's dictionary in ") + dicdir +
                     " is not in UTF-8: install mecab-ipadic-utf8");
  }
  tagger_->Mecab = calls.NewTagger(tagger_->Model);
  tagger_->Lattice = calls.NewLattice(tagger_->Model);
  if (tagger_->Mecab == nullptr || tagger_->Lattice == nullptr) {
    throw MecabError(std::string("MeCab cannot start (") + calls.Error(nullptr) + ")");
  }
}

MecabSplitter::~MecabSplitter() = default;

void MecabSplitter::Split(std::string_view text, const std::function<void(std::string_view)>& emit) {
  std::size_t start = 0;  // of the line
  std::size_t cut = 0;    // after its last space or 。, or 0
  std::size_t i = 0;
  const auto endLine = [&](std::size_t at, std::size_t next) {
    if (at > start) tagger_->Parse(text.substr(start, at - start), emit);
    start = next;
    cut = 0;
  };
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (byte >= 0x80) {
      const Sequence sequence = Utf8At(text.substr(i));
      length = sequence.Length;
      if (sequence.Is != Shape::kValid) {  // not UTF-8: a break, the byte left out
        endLine(i, i + 1);
        ++i;
        continue;
      }
    } else if (byte == '\n' || byte == '\0') {
      endLine(i, i + 1);
      ++i;
      continue;
    }
    if (i + length - start > kMaxLine) {
      if (cut > start) {
        endLine(cut, cut);
      } else {
        endLine(i, i);
      }
      continue;  // the character again, now in the next line
    }
    i += length;
    if (byte == ' ' || (length == 3 && text.compare(i - 3, 3, "。") == 0)) cut = i;
  }
  endLine(text.size(), text.size());
}

#endif

}  // namespace zunkaro::words

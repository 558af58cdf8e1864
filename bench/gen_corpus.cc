// Writes a deterministic corpus of annotated xBase sources for the benchmarks:
// procedures of plain code, comment lines, language-independent VOX() lines,
// text strings with code page 437 letters, and line groups of two to four
// languages (the active line first, the other versions commented out), every
// line ended by CR LF and shorter than 200 characters.
//
//   gen_corpus --out DIR [--shape single|many|tiny] [--size BYTES] [--files N]
//              [--seed N]
//
// single: one file of 200 MB; many: 200 files of 1 MB; tiny: 20,000 files of
// 2 KB. --size sets the size of each file (suffixes K, M, G), --files their
// number. The same arguments always give the same bytes.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vox::bench {
namespace {

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  // The whole state is this one number, so equal seeds give equal sequences and a seed of 0 works
  // as well as another.
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    // Adding an odd constant with wraparound takes the state through all 2^64 values before one
    // repeats; the lines below only scramble a copy of it.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in [0, n).
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
  // Below(100) gives 0 to 99, so 0 is never true and 100 always is; a number is used up either
  // way.
  bool Percent(unsigned p) { return Below(100) < p; }
  template <typename T>
  const T& Pick(const std::vector<T>& v) {
    // `v` must not be empty, since Below() divides by its size. The reference points into `v`, and
    // the result depends on the order and number of its elements.
    return v[Below(v.size())];
  }

 private:
  uint64_t state_;
};

// The code goes into the VOX() mark of a line and the words into its strings. Both are views of
// literals, so copies stay valid.
struct Language {
  std::string_view code;
  std::vector<std::string_view> words;
};

// Words in code page 437; adjacent literals keep hex escapes from running on.
const std::vector<Language>& Languages() {
  // Entry 0 is the one Statement() and Group() favour. Picks go by index and size, so adding,
  // removing or moving a word or a language changes the generated bytes.
  static const std::vector<Language> languages = {
      {"us", {"customer", "invoice", "amount", "total",   "print", "the",  "list", "of",
              "new",      "record",  "saved",  "deleted", "press", "any",  "key",  "to",
              "continue", "file",    "not",    "found",   "date",  "name", "city", "enter",
              "value",    "please",  "wait",   "report",  "page",  "error"}},
      {"de",
       {"Kunde",
        "Rechnung",
        "Betrag",
        "Summe",
        "drucken",
        "die",
        "Liste",
        "der",
        "neuer",
        "Datensatz",
        "gespeichert",
        "gel\x94scht",
        "\x8E"
        "nderung",
        "f\x81r",
        "Stra\xE1"
        "e",
        "Gr\x94\xE1"
        "e",
        "w\x84hlen",
        "Men\x81",
        "Taste",
        "weiter",
        "Datei",
        "nicht",
        "gefunden",
        "Datum",
        "Ort",
        "Wert",
        "bitte",
        "warten",
        "Bericht",
        "Fehler"}},
      {"fr", {"client",  "facture", "montant",    "total",          "imprimer",    "la",
              "liste",   "des",     "nouvel",     "enregistrement", "supprim\x82", "d\x82j\x85",
              "tr\x8As", "\x85",    "fen\x88tre", "re\x87u",        "appuyez",     "sur",
              "une",     "touche",  "fichier",    "introuvable",    "date",        "nom",
              "ville",   "valeur",  "veuillez",   "patienter",      "rapport",     "erreur"}},
      {"it", {"cliente", "fattura", "importo", "totale",     "stampa",   "elenco",
              "dei",     "nuovo",   "salvato", "cancellato", "citt\x85", "perch\x82",
              "pi\x97",  "premere", "un",      "tasto",      "file",     "trovato",
              "data",    "nome",    "valore",  "attendere",  "pagina",   "errore"}},
      {"es", {"cliente",    "factura",   "importe",  "total",    "imprimir", "la",      "lista",
              "de",         "nuevo",     "registro", "guardado", "borrado",  "a\xA4o",  "opci\xA2n",
              "tambi\x82n", "p\xA0gina", "pulse",    "una",      "tecla",    "archivo", "fecha",
              "nombre",     "ciudad",    "valor",    "espere"}},
      {"nl", {"klant", "factuur", "bedrag", "totaal",     "afdrukken",  "de",        "lijst",
              "van",   "nieuw",   "record", "opgeslagen", "verwijderd", "\x82\x82n", "druk",
              "op",    "een",     "toets",  "bestand",    "niet",       "gevonden",  "datum",
              "naam",  "plaats",  "waarde", "wachten"}},
  };
  return languages;
}

const std::vector<std::string_view> kVariables = {"nTotal", "nCount", "nPage",   "nLine",  "cName",
                                                  "cCity",  "dDate",  "lFound",  "nRecno", "cField",
                                                  "nSum",   "nPrice", "nAmount", "cCode"};

// Picked singly with no regard to nesting, so an ENDIF can come without an IF: the corpus looks
// like program text but need not compile.
const std::vector<std::string_view> kPlainStatements = {"SKIP",
                                                        "ENDIF",
                                                        "ENDDO",
                                                        "ELSE",
                                                        "LOOP",
                                                        "EXIT",
                                                        "CLEAR SCREEN",
                                                        "SET PRINTER ON",
                                                        "SET CONSOLE OFF",
                                                        "CLOSE DATABASES",
                                                        "COMMIT",
                                                        "APPEND BLANK",
                                                        "DO WHILE !Eof()",
                                                        "READ",
                                                        "EJECT",
                                                        "SET DEVICE TO SCREEN"};

const std::vector<std::string_view> kComments = {
    "Totals are kept per page and per report",
    "The index must be open before the first SEEK",
    "Keep the screen layout in step with the printed one",
    "Called from the main menu only",
    "Rounds to two places as the invoices do",
    "The record stays locked until COMMIT",
    "Empty fields are printed as blanks",
    "A note on 'quoted' text in a comment line"};

// Writes the text of one file, drawing each choice from `random` in turn. Because every draw
// shifts the ones after it, adding or reordering a draw changes the rest of the file. The stream
// and the generator belong to the caller and must outlive the writer.
class CorpusWriter {
 public:
  CorpusWriter(std::FILE* out, Random& random) : out_(out), random_(random) {}

  uint64_t written() const { return written_; }

  // One procedure of 10 to 40 statements, fewer when the file reaches
  // `limit` bytes.
  void Procedure(unsigned number, uint64_t limit) {
    // The opening and closing lines are written without a look at `limit`, so a procedure is
    // always complete and a file can end a little past its size.
    Line("* " + std::string(random_.Pick(kComments)));
    Line("FUNCTION Proc" + std::to_string(number) + "()");
    Line("   LOCAL " + std::string(random_.Pick(kVariables)) + " := 0");
    const size_t statements = 10 + random_.Below(31);
    // The limit is tested only between statements, so a line group is never cut in two. A group
    // counts as one statement though it writes two to four lines.
    for (size_t i = 0; i < statements && written_ < limit; ++i) Statement();
    Line("   RETURN NIL");
    Line("");
  }

 private:
  void Statement() {
    // Three, six or nine blanks, never none: the comment branch below cuts three off, and Group()
    // overwrites the first.
    const std::string indent(3 * (1 + random_.Below(3)), ' ');
    // The bounds add up: 40% plain code, 8% comments, 5% empty lines, 5% lines with an empty
    // VOX(), 4% unmarked strings and the remaining 38% groups.
    const size_t kind = random_.Below(100);
    if (kind < 40) {
      Line(indent + PlainCode());
    } else if (kind < 48) {
      const bool star = random_.Percent(60);
      // The comment stands one level to the left of the code: an indent of nine becomes six, and
      // one of three becomes none.
      Line(indent.substr(0, indent.size() - 3) + (star ? "* " : "&& ") +
           std::string(random_.Pick(kComments)));
    } else if (kind < 53) {
      Line("");
    } else if (kind < 58) {
      Line(indent + "USE " + Upper(random_.Pick(kVariables)) + " INDEX \"" +
           Upper(random_.Pick(kVariables)) + "\"  && VOX()");
    } else if (kind < 62) {
      Line(indent + "? \"" + Text(Languages()[0]) + "\"");
    } else {
      Group(indent);
    }
  }

  std::string PlainCode() {
    // Drawn before the switch although case 0 has no use for it; moving it into the other cases
    // would shift the later draws and change the corpus.
    const std::string var(random_.Pick(kVariables));
    switch (random_.Below(4)) {
      case 0:
        return std::string(random_.Pick(kPlainStatements));
      case 1:
        return var + " := " + var + " + " + std::to_string(random_.Below(1000));
      case 2:
        return "IF " + var + " > " + std::to_string(random_.Below(100));
      default:
        return "REPLACE " + Upper(var) + " WITH " + var;
    }
  }

  // The versions of one statement: an active line and one to three commented
  // lines in other languages. The indent starts with a blank, so switching
  // puts the "*" in its place and the columns stay.
  void Group(const std::string& indent) {
    const auto& languages = Languages();
    // Indexes into the language table, without duplicates; the first is the active line.
    std::vector<size_t> chosen;
    // The second draw can also give 0, so with six languages the first one is active in about 83%
    // of the groups: 80 + 20/6.
    chosen.push_back(random_.Percent(80) ? 0 : random_.Below(languages.size()));
    const size_t size = 2 + random_.Below(3);
    // Draws again until the language is a new one. This ends only because the table has at least
    // the four languages that the largest group needs.
    while (chosen.size() < size) {
      const size_t candidate = random_.Below(languages.size());
      bool taken = false;
      for (size_t c : chosen) taken = taken || c == candidate;
      if (!taken) chosen.push_back(candidate);
    }
    // Shape, position and variable are drawn once for the group, so its lines differ only in their
    // texts and language codes.
    const size_t shape = random_.Below(5);
    const size_t row = 1 + random_.Below(23);
    const size_t column = 2 + random_.Below(40);
    const std::string var(random_.Pick(kVariables));
    for (size_t i = 0; i < chosen.size(); ++i) {
      const Language& language = languages[chosen[i]];
      std::string code = indent + Version(shape, row, column, var, language);
      // Replaces a blank instead of inserting: "   ? 'Total'" becomes "*  ? 'Total'", with the
      // statement in the same column.
      if (i > 0) code[0] = '*';
      Line(code + "  && VOX(" + std::string(language.code) + ")");
    }
  }

  // One language's version of a statement of the given shape.
  std::string Version(size_t shape, size_t row, size_t column, const std::string& var,
                      const Language& language) {
    const std::string at = "@ " + std::to_string(row) + ", " + std::to_string(column);
    switch (shape) {
      case 0:
        return at + " SAY \"" + Text(language) + "\"";
      case 1:
        return at + " SAY \"" + Text(language) + "\" GET " + var;
      case 2:
        return "? '" + Text(language) + "'";
      case 3:
        return "Alert(\"" + Text(language) + "\")";
      default:
        // The longest shape, with two separate texts. At worst it has 9 blanks, 8 characters of
        // position, 23 of keywords, quotes and blanks, and 120 of text, 160 in all; the VOX() mark
        // makes it 172, still under the 200 that Line() allows.
        return at + " PROMPT \" " + Text(language) + " \" MESSAGE \"" + Text(language) + "\"";
    }
  }

  // Two to seven words, at most 60 characters, the first word capitalised
  // when it is ASCII.
  std::string Text(const Language& language) {
    std::string text(random_.Pick(language.words));
    const size_t words = 2 + random_.Below(6);
    for (size_t i = 1; i < words; ++i) {
      const std::string_view word = random_.Pick(language.words);
      // The first word that does not fit ends the text; no shorter one is tried. The sum counts
      // the blank before the word.
      if (text.size() + 1 + word.size() > 60) break;
      text += ' ';
      text += word;
    }
    // Code page 437 letters lie outside a to z whether char is signed or not, so a word such as
    // "\x81ber" would stay as it is.
    if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
  }

  static std::string Upper(std::string_view s) {
    std::string upper(s);
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
  }

  // Every byte of the file passes through here, which keeps `written_` in step with the output.
  // `text` comes without its line end, and the limit of 200 does not count the CR LF.
  void Line(const std::string& text) {
    if (text.size() >= 200) {
      std::fprintf(stderr, "gen_corpus: line of %zu characters\n", text.size());
      std::abort();
    }
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fwrite("\r\n", 1, 2, out_);
    written_ += text.size() + 2;
  }

  std::FILE* out_;
  Random& random_;
  uint64_t written_ = 0;
};

// Zero in `size` or `files` means that the option was not given, which is why main() refuses an
// explicit 0 for them. A seed of 0 is an ordinary value.
struct Options {
  std::string out;
  std::string shape = "single";
  uint64_t size = 0;   // bytes per file; 0: the shape's
  uint64_t files = 0;  // 0: the shape's
  uint64_t seed = 1994;
};

// Reads a decimal number with an optional suffix in powers of 1024: "2K" gives 2048, while "2KB"
// and "K" fail. On failure `*size` keeps its value. It serves --files and --seed too, so these
// accept a suffix as well.
bool ParseSize(const char* text, uint64_t* size) {
  char* end = nullptr;
  // strtoull reports a number out of range through errno and never clears it, so an old error
  // would look like a new one.
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text) return false;
  uint64_t factor = 1;
  if (*end == 'K' || *end == 'k') factor = 1024;
  if (*end == 'M' || *end == 'm') factor = 1024 * 1024;
  if (*end == 'G' || *end == 'g') factor = 1024ull * 1024 * 1024;
  if (factor != 1) ++end;
  if (*end != '\0') return false;
  *size = value * factor;
  return true;
}

// Returns the exit status 2, apart from the 1 for failures with files, so that callers can return
// its result directly.
int Usage() {
  std::fprintf(stderr,
               "usage: gen_corpus --out DIR [--shape single|many|tiny] [--size BYTES[K|M|G]]\n"
               "                  [--files N] [--seed N]\n");
  return 2;
}

int Generate(const Options& options) {
  uint64_t size = 200ull * 1024 * 1024;
  uint64_t files = 1;
  std::string prefix = "CORPUS";
  if (options.shape == "many") {
    size = 1024 * 1024;
    files = 200;
    prefix = "MOD";
  } else if (options.shape == "tiny") {
    size = 2 * 1024;
    files = 20000;
    prefix = "S";
  } else if (options.shape != "single") {
    // An unknown shape is noticed only here, but still before a directory or file is made.
    return Usage();
  }
  if (options.size != 0) size = options.size;
  if (options.files != 0) files = options.files;

  std::error_code error;
  // Makes missing parent directories too, and a directory that exists is no error. With the
  // error_code argument a failure is reported below instead of thrown.
  std::filesystem::create_directories(options.out, error);
  if (error) {
    std::fprintf(stderr, "gen_corpus: %s: %s\n", options.out.c_str(), error.message().c_str());
    return 1;
  }
  // The width of the highest number, so that names padded with zeros sort in numeric order: 200
  // files run from MOD001.PRG to MOD200.PRG. It is an int because the "*" in the format takes one.
  const int digits = static_cast<int>(std::to_string(files).size());
  std::vector<char> buffer(1 << 20);
  uint64_t total = 0;
  for (uint64_t i = 0; i < files; ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "%0*llu", digits, static_cast<unsigned long long>(i + 1));
    // The count decides, not the shape: "many" with --files 1 writes MOD.PRG.
    const std::string name = files == 1 ? prefix + ".PRG" : prefix + std::string(number) + ".PRG";
    const std::string path = options.out + "/" + name;
    // Binary mode, or Windows would turn the LF of each CR LF into another CR LF.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
      std::fprintf(stderr, "gen_corpus: %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
    // Must come before the first write to the stream. One buffer serves all files because each is
    // closed before the next is opened, and it is declared outside the loop to outlive them.
    std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
    // Each file has its own stream of numbers, so any one can be made alone.
    Random random(options.seed * 1000003ull + i);
    CorpusWriter writer(out, random);
    for (unsigned procedure = 1; writer.written() < size; ++procedure) {
      writer.Procedure(procedure, size);
    }
    total += writer.written();
    // fclose writes out what is still buffered, so a full disk may show only here.
    if (std::fclose(out) != 0) {
      std::fprintf(stderr, "gen_corpus: %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
  }
  std::printf("%llu files, %llu bytes in %s\n", static_cast<unsigned long long>(files),
              static_cast<unsigned long long>(total), options.out.c_str());
  return 0;
}

}  // namespace
}  // namespace vox::bench

int main(int argc, char** argv) {
  vox::bench::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Every option takes a value, so a last argument without one gets the usage text, whatever its
    // name. When an option is repeated, the last value counts.
    if (i + 1 >= argc) return vox::bench::Usage();
    const char* value = argv[++i];
    if (arg == "--out") {
      options.out = value;
    } else if (arg == "--shape") {
      options.shape = value;
    } else if (arg == "--size") {
      if (!vox::bench::ParseSize(value, &options.size) || options.size == 0) {
        return vox::bench::Usage();
      }
    } else if (arg == "--files") {
      if (!vox::bench::ParseSize(value, &options.files) || options.files == 0) {
        return vox::bench::Usage();
      }
    } else if (arg == "--seed") {
      if (!vox::bench::ParseSize(value, &options.seed)) return vox::bench::Usage();
    } else {
      return vox::bench::Usage();
    }
  }
  if (options.out.empty()) return vox::bench::Usage();
  return vox::bench::Generate(options);
}

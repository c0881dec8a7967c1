// dunmere_dump: prints what the engine reads from CSS text, one line per
// item, so a stylesheet problem can be looked at without running the UI.
//
//   dunmere_dump --decls 'TEXT'
//       each declaration read, in source order: "name: value" (with
//       " !important"), or "invalid: name" for one that was dropped.
//   dunmere_dump --computed p1,p2 --decls 'TEXT' [--parent-decls 'TEXT'] [--viewport WxH]
//       computes the parent's style from its declarations, then the
//       element's from its own, and prints "p: value" for each listed
//       property.
//
//   dunmere_dump --html FILE --css FILE [--style p1,p2] [--viewport WxH] [--generated]
//       loads the page and the stylesheet into a windowless view (800x600
//       unless given), restyles it and prints the tree dump with a
//       "~style p: value" line per listed property under each element;
//       --generated adds the ::before, ::after and ::marker nodes.
//   dunmere_dump --html FILE --css FILE [--viewport WxH] --query SELECTOR
//       one line per matching element, "tag#id.class1.class2", or
//       "error: MESSAGE" and status 2 for an invalid selector.
//
// Exit status: 0 when done, 1 when memory ran out, 2 for a usage error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "css/declarations.hpp"
#include "css/format.hpp"
#include "css/style.hpp"
#include "dom/arena.hpp"
#include "dump_modes.hpp"
#include "style_dump.hpp"

namespace {

using namespace dunmere;

constexpr int exit_out_of_memory = 1;
constexpr int exit_usage = 2;

constexpr const char* usage_text =
    "usage: dunmere_dump --decls TEXT\n"
    "       dunmere_dump --html FILE|-\n"
    "       dunmere_dump --svg FILE\n"
    "       dunmere_dump --computed PROPERTY[,PROPERTY...] --decls TEXT [--parent-decls TEXT] [--viewport WxH]\n"
    "       dunmere_dump --html FILE --css FILE [--style PROPERTY[,PROPERTY...]] [--viewport WxH] [--generated]\n"
    "       dunmere_dump --html FILE --css FILE [--viewport WxH] --query SELECTOR\n";

int usage_error(const std::string& message) {
  std::fprintf(stderr, "dunmere_dump: %s\n%s", message.c_str(), usage_text);
  return exit_usage;
}

struct Options {
  bool has_decls = false;
  std::string decls;
  bool has_parent = false;
  std::string parent_decls;
  bool has_computed = false;
  std::vector<css::PropertyId> computed;
  std::vector<std::string> computed_names;
  bool has_viewport = false;
  float viewport_width = 0.0f;
  float viewport_height = 0.0f;
};

// "800x600": two whole positive numbers.
bool parse_viewport(std::string_view text, float& width, float& height) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  auto whole = [](std::string_view digits, float& out) {
    if (digits.empty() || digits.size() > 6) return false;
    long value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    out = static_cast<float>(value);
    return value > 0;
  };
  return whole(text.substr(0, x), width) && whole(text.substr(x + 1), height);
}

// Returns an exit status when the arguments are not usable.
std::optional<int> parse_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    if (option == "--decls") {
      if (options.has_decls) return usage_error("--decls given twice");
      if (!value(options.decls)) return usage_error("--decls needs a text");
      options.has_decls = true;
    } else if (option == "--parent-decls") {
      if (options.has_parent) return usage_error("--parent-decls given twice");
      if (!value(options.parent_decls)) return usage_error("--parent-decls needs a text");
      options.has_parent = true;
    } else if (option == "--computed") {
      if (options.has_computed) return usage_error("--computed given twice");
      if (!value(text)) return usage_error("--computed needs a list of properties");
      options.has_computed = true;
      std::size_t start = 0;
      while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string name = text.substr(start, end - start);
        const css::PropertyId id = css::property_lookup(name.data(), name.size());
        if (id == css::PropertyId::Unknown || id == css::PropertyId::Custom) {
          return usage_error("not a property: '" + name + "'");
        }
        options.computed.push_back(id);
        options.computed_names.push_back(name);
        start = end + 1;
      }
    } else if (option == "--viewport") {
      if (options.has_viewport) return usage_error("--viewport given twice");
      if (!value(text)) return usage_error("--viewport needs WIDTHxHEIGHT");
      if (!parse_viewport(text, options.viewport_width, options.viewport_height)) {
        return usage_error("--viewport needs WIDTHxHEIGHT, not '" + text + "'");
      }
      options.has_viewport = true;
    } else {
      return usage_error("unknown argument '" + std::string(option) + "'");
    }
  }
  if (!options.has_decls) return usage_error("--decls is required");
  if (!options.has_computed && (options.has_parent || options.has_viewport)) {
    return usage_error("--parent-decls and --viewport go with --computed");
  }
  return std::nullopt;
}

std::string formatted(css::PropertyId property, const css::Value& value) {
  std::string text(64, '\0');
  const std::size_t length = css::format_value(property, value, text.data(), text.size());
  if (length > text.size()) {
    text.assign(length, '\0');
    css::format_value(property, value, text.data(), text.size());
  }
  text.resize(length);
  return text;
}

std::string_view declaration_name(const css::Declaration& declaration) {
  if (declaration.property == css::PropertyId::Custom || declaration.property == css::PropertyId::PendingShorthand) {
    return declaration.name.view();
  }
  return css::property_name(declaration.property);
}

// Dropped declarations, each with how many were kept before it, so the
// two can be printed interleaved in source order.
struct Dropped {
  const css::DeclarationBlock* block = nullptr;
  std::vector<std::pair<std::uint32_t, std::string>> names;
};

void note_dropped(void* context, std::string_view name) {
  auto& dropped = *static_cast<Dropped*>(context);
  dropped.names.emplace_back(dropped.block->count, std::string(name));
}

int dump_declarations(const std::string& text) {
  dom::Arena arena;
  css::DeclarationBlock block;
  Dropped dropped;
  dropped.block = &block;
  const css::ParseStatus status = css::read_declarations(text, arena, block, note_dropped, &dropped);
  std::size_t next_dropped = 0;
  const auto print_dropped_up_to = [&](std::uint32_t kept) {
    for (; next_dropped < dropped.names.size() && dropped.names[next_dropped].first <= kept; ++next_dropped) {
      std::printf("invalid: %s\n", dropped.names[next_dropped].second.c_str());
    }
  };
  for (std::uint32_t i = 0; i < block.count; ++i) {
    print_dropped_up_to(i);
    const css::Declaration& declaration = block.items[i];
    const std::string value = formatted(declaration.property, declaration.value);
    const std::string_view name = declaration_name(declaration);
    std::printf("%.*s: %s%s\n", static_cast<int>(name.size()), name.data(), value.c_str(),
                declaration.important ? " !important" : "");
  }
  print_dropped_up_to(block.count);
  if (status == css::ParseStatus::OutOfMemory) {
    std::fprintf(stderr, "dunmere_dump: out of memory\n");
    return exit_out_of_memory;
  }
  return 0;
}

// Reads a block for --computed: a dropped declaration is only noted on
// standard error there, since the output is the computed values.
bool read_block(const std::string& text, dom::Arena& arena, css::DeclarationBlock& block) {
  const auto note = [](void*, std::string_view name) {
    std::fprintf(stderr, "invalid: %.*s\n", static_cast<int>(name.size()), name.data());
  };
  return css::read_declarations(text, arena, block, note, nullptr) == css::ParseStatus::Ok;
}

int dump_computed(const Options& options) {
  dom::Arena arena;
  css::StyleEnvironment environment;
  environment.viewport_width = options.viewport_width;
  environment.viewport_height = options.viewport_height;

  const css::ComputedStyle* parent = nullptr;
  css::DeclarationBlock parent_block;
  css::DeclarationBlock block;
  css::ComputedStyle* parent_style = nullptr;
  css::ComputedStyle* style = nullptr;
  bool ok = read_block(options.decls, arena, block);
  if (ok && options.has_parent) {
    ok = read_block(options.parent_decls, arena, parent_block) &&
         css::compute_style(nullptr, parent_block.view(), environment, arena, parent_style) == css::ParseStatus::Ok;
    parent = parent_style;
  }
  ok = ok && css::compute_style(parent, block.view(), environment, arena, style) == css::ParseStatus::Ok;
  if (!ok || style == nullptr) {
    std::fprintf(stderr, "dunmere_dump: out of memory\n");
    return exit_out_of_memory;
  }
  for (std::size_t i = 0; i < options.computed.size(); ++i) {
    std::string text(64, '\0');
    const std::size_t length = css::format_computed(*style, options.computed[i], text.data(), text.size());
    if (length > text.size()) {
      text.assign(length, '\0');
      css::format_computed(*style, options.computed[i], text.data(), text.size());
    }
    text.resize(length);
    std::printf("%s: %s\n", options.computed_names[i].c_str(), text.c_str());
  }
  return 0;
}

// --html with --css and the styled options.
int styled_mode(int argc, char** argv) {
  tools::StyledRequest request;
  const char* html_path = nullptr;
  const char* css_path = nullptr;
  bool has_style = false;
  bool has_viewport = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    const bool has_value = i + 1 < argc;
    if (option == "--generated") {
      if (request.generated) return usage_error("--generated given twice");
      request.generated = true;
      continue;
    }
    if (option != "--html" && option != "--css" && option != "--style" && option != "--viewport" &&
        option != "--query") {
      return usage_error("unknown argument '" + std::string(option) + "'");
    }
    if (!has_value) return usage_error(std::string(option) + " needs a value");
    const char* value = argv[++i];
    if (option == "--html") {
      if (html_path != nullptr) return usage_error("--html given twice");
      html_path = value;
    } else if (option == "--css") {
      if (css_path != nullptr) return usage_error("--css given twice");
      css_path = value;
    } else if (option == "--style") {
      if (has_style) return usage_error("--style given twice");
      has_style = true;
      std::string bad;
      if (!tools::parse_property_list(value, request.properties, bad)) {
        return usage_error("not a property: '" + bad + "'");
      }
    } else if (option == "--viewport") {
      if (has_viewport) return usage_error("--viewport given twice");
      has_viewport = true;
      if (!parse_viewport(value, request.viewport_width, request.viewport_height)) {
        return usage_error("--viewport needs WIDTHxHEIGHT, not '" + std::string(value) + "'");
      }
    } else {
      if (request.has_query) return usage_error("--query given twice");
      request.has_query = true;
      request.query = value;
    }
  }
  if (html_path == nullptr) return usage_error("--html is required");
  if (css_path == nullptr) return usage_error("--css is required with --style, --viewport, --generated and --query");
  if (request.has_query && (has_style || request.generated)) {
    return usage_error("--query goes with neither --style nor --generated");
  }
  if (std::string_view(html_path) == "-" && std::string_view(css_path) == "-") {
    return usage_error("--html and --css cannot both read standard input");
  }
  for (const auto& [path, text] : {std::pair{html_path, &request.html}, std::pair{css_path, &request.css}}) {
    if (!tools::read_input(path, *text)) {
      return tools::refuse(std::string("cannot read '") + path + "': " + std::strerror(errno));
    }
  }
  std::string out;
  std::string error;
  const int status = tools::run_styled(request, out, error);
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (!error.empty()) return tools::refuse(error);
  return status;
}

// The styled mode's options, or --html with anything more than its file.
bool styled_arguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--css" || option == "--style" || option == "--generated" || option == "--query") return true;
    if (option == "--html" && argc != 3) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (styled_arguments(argc, argv)) return styled_mode(argc, argv);
  // The file modes take exactly one argument and mix with nothing else.
  if (argc >= 2 && (std::string_view(argv[1]) == "--html" || std::string_view(argv[1]) == "--svg")) {
    if (argc != 3) return usage_error("--html and --svg need one file name (\"-\" for standard input)");
    return std::string_view(argv[1]) == "--html" ? dunmere::tools::dump_html(argv[2])
                                                 : dunmere::tools::dump_svg(argv[2]);
  }
  Options options;
  if (const std::optional<int> status = parse_options(argc, argv, options)) return *status;
  if (options.has_computed) return dump_computed(options);
  return dump_declarations(options.decls);
}

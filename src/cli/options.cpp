#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <vector>

#include "cli/texts.h"
#include "code_pages/encoding.h"
#include "listing/masks.h"

namespace cli {
namespace {

// CLI11's errors, said in the command's language.
std::string Describe(const CLI::ParseError& error) {
  const std::string what = error.what();
  const std::size_t colon = what.find(": ");
  const std::string head = what.substr(0, colon);
  const std::string tail = colon == std::string::npos ? what : what.substr(colon + 2);
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) return "未知的选项或多余的参数: " + tail;
  if (dynamic_cast<const CLI::ExcludesError*>(&error)) return "--mask 与 -a/--all 不能同时使用";
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) return "选项缺少值: " + head;
  if (dynamic_cast<const CLI::ValidationError*>(&error) ||
      dynamic_cast<const CLI::ConversionError*>(&error)) {
    return head + " 的值必须是正整数";
  }
  return "参数有误: " + what;
}

}  // namespace

std::string Options::FileMask() const {
  if (mask) return *mask;
  return all_files ? listing::kAllFilesMask : listing::kTextFilesMask;
}

ParsedArguments ParseArguments(int argc, char** argv) {
  ParsedArguments parsed;
  Options& options = parsed.options;
  bool help = false;
  bool version = false;
  bool list = false;
  bool progress = false;
  std::string from, to;
  std::vector<std::string> paths;

  CLI::App app;
  app.set_help_flag();  // the help is the command's own text (help_text.h)
  app.add_flag("-h,--help", help);
  app.add_flag("-V,--version", version);
  app.add_flag("-l,--list", list);
  CLI::Option* from_option = app.add_option("-f,--from-code", from);
  CLI::Option* to_option = app.add_option("-t,--to-code", to);
  app.add_flag("--strict", options.conversion.strict);
  app.add_flag("--force", options.force);
  app.add_flag("-r,--recursive", options.recursive);
  app.add_option("-j,--jobs", options.jobs)->check(CLI::PositiveNumber);
  CLI::Option* mask = app.add_option("--mask", options.mask);
  CLI::Option* all = app.add_flag("-a,--all", options.all_files);
  mask->excludes(all);
  app.add_flag("--skip-unicode", options.skip_unicode);
  app.add_flag("-k,--keep-time", options.keep_time);
  app.add_flag("-n,--dry-run", options.dry_run);
  app.add_flag("--sync", options.sync);
  app.add_flag("-q,--quiet", options.quiet);
  // The last of --progress and --no-progress counts.
  CLI::Option* progress_flag = app.add_flag("--progress,!--no-progress", progress);
  progress_flag->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("paths", paths);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    parsed.action = ParsedArguments::Action::kUsageError;
    parsed.error = Describe(error);
    return parsed;
  }
  const std::optional<code_pages::Encoding> encoding = code_pages::FindEncoding(from);
  const std::optional<code_pages::OutputForm> form = code_pages::FindOutputForm(to);
  if (help) {
    parsed.action = ParsedArguments::Action::kHelp;
  } else if (version) {
    parsed.action = ParsedArguments::Action::kVersion;
  } else if (list) {
    parsed.action = ParsedArguments::Action::kList;
  } else if (from_option->count() > 0 && !encoding) {
    parsed.action = ParsedArguments::Action::kUsageError;
    parsed.error = text::kUnknownEncoding + from;
  } else if (to_option->count() > 0 && !form) {
    parsed.action = ParsedArguments::Action::kUsageError;
    parsed.error = text::kUnknownForm + to;
  } else if (paths.size() != 2) {
    parsed.action = ParsedArguments::Action::kUsageError;
    parsed.error = paths.size() < 2 ? "需要 SOURCE 和 DEST 两个参数" : "多余的参数: " + paths[2];
  } else {
    options.source = paths[0];
    options.destination = paths[1];
    if (encoding) options.conversion.from = *encoding;
    if (form) options.conversion.to = *form;
    if (progress_flag->count() > 0) {
      options.progress = progress ? ProgressMode::kAlways : ProgressMode::kNever;
    }
  }
  return parsed;
}

}  // namespace cli

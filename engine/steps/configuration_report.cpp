// The configuration report: the first block of every run's trace. It records
// the build settings of the engine and the options the run was called with.
#include "steps/configuration_report.h"

namespace {

// The engine's version identification. It is fixed text chosen at build time
// rather than a timestamp of the run, so that two runs of the same build
// write identical traces and a trace names the engine that wrote it.
constexpr const char* version_identification = "/* qox.cpp: vorlin annealing engine, revision 1.0, 2026-12-21 */";

// Name printed for the USER_OUT setting.
constexpr const char* user_out_name = "qox_usr_out";

// Selects both the value field that is read and the printf conversion. The last two kinds carry no
// value in the table: their text is looked up when the line is printed. The switch in
// print_build_setting has no default, so a kind added here without a case there would print no
// line.
enum class SettingKind { integer, real, count, user_out_name, trace_name };

// One line of the build-settings block: "NAME = value\n".
struct BuildSetting {
  // Points at a string literal in the table, so nothing here is owned or freed.
  const char* name;
  SettingKind kind;
  // Read for kind integer only; the builders leave the value fields a kind does not use at zero.
  int integer_value;
  double real_value;
  // A long of its own, because the %ld that prints it needs exactly that type.
  long count_value;
  // Closes a group of lines; the builders set it false and the wrapper below turns it on.
  bool blank_line_after;
};

// The builders fill the struct by position, so reordering its fields means changing each of them.
// They are constexpr because the table is. Its entries are only printed, so editing a value there
// changes the trace and not how the engine runs.
constexpr BuildSetting integer(const char* name, int value) {
  return {name, SettingKind::integer, value, 0.0, 0, false};
}
constexpr BuildSetting real(const char* name, double value) { return {name, SettingKind::real, 0, value, 0, false}; }
constexpr BuildSetting count(const char* name, long value) { return {name, SettingKind::count, 0, 0.0, value, false}; }
// Takes the kind from the caller because two kinds share it. Only user_out_name and trace_name
// make sense here: SettingKind::integer, for example, would print the zero placeholder.
constexpr BuildSetting text(const char* name, SettingKind kind) { return {name, kind, 0, 0.0, 0, false}; }
// Works on its own copy and returns it, so it can wrap any builder call inside the constant table.
constexpr BuildSetting blank_line_after(BuildSetting setting) {
  setting.blank_line_after = true;
  return setting;
}

// Every build setting in print order, with the value this build has.
constexpr BuildSetting build_settings[] = {
    integer("OPTIONS_FILE", 1),
    integer("OPTIONS_FILE_DATA", 1),
    integer("RECUR_OPTIONS_FILE", 0),
    integer("RECUR_OPTIONS_FILE_DATA", 0),
    integer("COST_FILE", 1),
    integer("QOX_LIB", 0),
    integer("HAVE_ANSI", 1),
    integer("IO_PROTOTYPES", 0),
    integer("TIME_CALC", 0),
    integer("TIME_STD", 0),
    integer("TIME_GETRUSAGE", 1),
    integer("INT_LONG", 1),
    integer("INT_ALLOC", 0),
    real("SMALL_FLOAT", SMALL_FLOAT),
    real("MIN_DOUBLE", MIN_DOUBLE),
    real("MAX_DOUBLE", MAX_DOUBLE),
    real("EPS_DOUBLE", EPS_DOUBLE),
    integer("CHECK_EXPONENT", 0),
    integer("NO_PARAM_TEMP_TEST", 0),
    integer("NO_COST_TEMP_TEST", 0),
    integer("SELF_OPTIMIZE", 0),
    integer("QOX_TEST", 0),
    integer("QOX_TEST_POINT", 0),
    integer("QOX_EXIT_ANYTIME", 0),
    integer("QOX_TEMPLATE", 0),
    integer("MY_TEMPLATE", 1),
    integer("QOX_TEMPLATE_LIB", 0),
    integer("QOX_TEMPLATE_QOX_OUT_PID", 0),
    integer("QOX_TEMPLATE_MULTIPLE", 0),
    integer("QOX_TEMPLATE_SELFOPT", 0),
    integer("QOX_TEMPLATE_SAMPLE", 0),
    integer("QOX_TEMPLATE_QUEUE", 0),
    integer("QOX_TEMPLATE_PARALLEL", 0),
    integer("QOX_TEMPLATE_SAVE", 0),
    integer("USER_INITIAL_COST_TEMP", 0),
    integer("RATIO_TEMPERATURE_SCALES", 0),
    integer("USER_INITIAL_PARAMETERS_TEMPS", 0),
    integer("DELTA_PARAMETERS", 0),
    integer("QUENCH_PARAMETERS", 0),
    integer("QUENCH_COST", 0),
    integer("QUENCH_PARAMETERS_SCALE", 1),
    integer("QUENCH_COST_SCALE", 1),
    integer("OPTIONAL_DATA_DBL", 0),
    integer("OPTIONAL_DATA_INT", 0),
    integer("OPTIONAL_DATA_PTR", 0),
    integer("USER_COST_SCHEDULE", 0),
    integer("USER_ACCEPT_ASYMP_EXP", 0),
    integer("USER_ACCEPT_THRESHOLD", 0),
    integer("USER_ACCEPTANCE_TEST", 1),
    integer("USER_GENERATING_FUNCTION", 0),
    integer("USER_REANNEAL_COST", 0),
    integer("USER_REANNEAL_PARAMETERS", 0),
    count("MAXIMUM_REANNEAL_INDEX", MAXIMUM_REANNEAL_INDEX),
    real("REANNEAL_SCALE", REANNEAL_SCALE),
    integer("QOX_SAMPLE", 0),
    integer("ADAPTIVE_OPTIONS", 0),
    integer("QOX_QUEUE", 0),
    integer("QOX_RESOLUTION", 0),
    integer("QOX_FUZZY", 0),
    integer("FITLOC", 0),
    integer("FITLOC_ROUND", 1),
    integer("FITLOC_PRINT", 1),
    integer("MULTI_MIN", 0),
    integer("QOX_PARALLEL", 0),
    integer("FDLIBM_POW", 0),
    integer("FDLIBM_LOG", 0),
    blank_line_after(integer("FDLIBM_EXP", 0)),
    integer("QOX_PRINT", 1),
    text("USER_OUT", SettingKind::user_out_name),
    text("QOX_OUT", SettingKind::trace_name),
    integer("USER_QOX_OUT", 1),
    integer("QOX_PRINT_INTERMED", 1),
    integer("QOX_PRINT_MORE", 0),
    integer("INCL_STDOUT", 1),
    integer("G_FIELD", G_FIELD),
    integer("G_PRECISION", G_PRECISION),
    integer("QOX_SAVE", 0),
    integer("QOX_SAVE_OPT", 0),
    integer("QOX_SAVE_BACKUP", 0),
    integer("QOX_PIPE", 0),
    integer("QOX_PIPE_FILE", 0),
    blank_line_after(integer("SYSTEM_CALL", 1)),
};

// OPTIONS is read for the trace name alone; every other kind prints from the table or from a
// constant.
void print_build_setting(FILE* ptr_qox_out, const BuildSetting& setting, const USER_DEFINES* OPTIONS) {
  switch (setting.kind) {
    case SettingKind::integer:
      std::fprintf(ptr_qox_out, "%s = %d\n", setting.name, setting.integer_value);
      break;
    case SettingKind::real:
      // The two stars take width and precision as int arguments ahead of the value, so G_FIELD and
      // G_PRECISION must stay of type int. The width pads on the left and never truncates: at
      // width 12, 0.5 would come out as nine spaces and three characters.
      std::fprintf(ptr_qox_out, "%s = %*.*g\n", setting.name, G_FIELD, G_PRECISION, setting.real_value);
      break;
    case SettingKind::count:
      std::fprintf(ptr_qox_out, "%s = %ld\n", setting.name, setting.count_value);
      break;
    case SettingKind::user_out_name:
      std::fprintf(ptr_qox_out, "%s = %s\n", setting.name, user_out_name);
      break;
    case SettingKind::trace_name:
      // The name is expected to be set (set-up opened the trace by it); a
      // missing one prints as empty text rather than reading through null.
      std::fprintf(ptr_qox_out, "%s = %s\n", setting.name,
                   OPTIONS->Qox_Out_File != nullptr ? OPTIONS->Qox_Out_File : "");
      break;
  }
  // Stands after the switch so that it works for every kind. The setting's own line has already
  // ended, so this one newline yields an empty line.
  if (setting.blank_line_after) std::fprintf(ptr_qox_out, "\n");
}

// Prints the record as it stands at the call. Each conversion must match its field's type, %ld for
// long and %d for int, so a field that changes type needs its format changed too. OPTIONS is read
// unchecked.
void print_options_block(FILE* ptr_qox_out, const USER_DEFINES* OPTIONS) {
  std::fprintf(ptr_qox_out, "OPTIONS->Limit_Acceptances = %ld\n", OPTIONS->Limit_Acceptances);
  std::fprintf(ptr_qox_out, "OPTIONS->Limit_Generated = %ld\n", OPTIONS->Limit_Generated);
  std::fprintf(ptr_qox_out, "OPTIONS->Limit_Invalid_Generated_States = %d\n",
               OPTIONS->Limit_Invalid_Generated_States);
  // The doubled newline ends a group here, as it does after Reanneal_Parameters and
  // Qox_Recursive_Level.
  std::fprintf(ptr_qox_out, "OPTIONS->Accepted_To_Generated_Ratio = %*.*g\n\n", G_FIELD, G_PRECISION,
               OPTIONS->Accepted_To_Generated_Ratio);
  std::fprintf(ptr_qox_out, "OPTIONS->Cost_Precision = %*.*g\n", G_FIELD, G_PRECISION, OPTIONS->Cost_Precision);
  std::fprintf(ptr_qox_out, "OPTIONS->Maximum_Cost_Repeat = %d\n", OPTIONS->Maximum_Cost_Repeat);
  std::fprintf(ptr_qox_out, "OPTIONS->Number_Cost_Samples = %d\n", OPTIONS->Number_Cost_Samples);
  std::fprintf(ptr_qox_out, "OPTIONS->Temperature_Ratio_Scale = %*.*g\n", G_FIELD, G_PRECISION,
               OPTIONS->Temperature_Ratio_Scale);
  std::fprintf(ptr_qox_out, "OPTIONS->Cost_Parameter_Scale_Ratio = %*.*g\n", G_FIELD, G_PRECISION,
               OPTIONS->Cost_Parameter_Scale_Ratio);
  std::fprintf(ptr_qox_out, "OPTIONS->Temperature_Anneal_Scale = %*.*g\n", G_FIELD, G_PRECISION,
               OPTIONS->Temperature_Anneal_Scale);
  std::fprintf(ptr_qox_out, "OPTIONS->Include_Integer_Parameters = %d\n", OPTIONS->Include_Integer_Parameters);
  std::fprintf(ptr_qox_out, "OPTIONS->User_Initial_Parameters = %d\n", OPTIONS->User_Initial_Parameters);
  // A negative value is meaningful: the acceptance step then counts a generation for every
  // parameter that is not fixed, while 0 or more names a single one.
  std::fprintf(ptr_qox_out, "OPTIONS->Sequential_Parameters = %ld\n", OPTIONS->Sequential_Parameters);
  std::fprintf(ptr_qox_out, "OPTIONS->Initial_Parameter_Temperature = %*.*g\n", G_FIELD, G_PRECISION,
               OPTIONS->Initial_Parameter_Temperature);
  std::fprintf(ptr_qox_out, "OPTIONS->Acceptance_Frequency_Modulus = %d\n", OPTIONS->Acceptance_Frequency_Modulus);
  std::fprintf(ptr_qox_out, "OPTIONS->Generated_Frequency_Modulus = %d\n", OPTIONS->Generated_Frequency_Modulus);
  std::fprintf(ptr_qox_out, "OPTIONS->Reanneal_Cost = %d\n", OPTIONS->Reanneal_Cost);
  std::fprintf(ptr_qox_out, "OPTIONS->Reanneal_Parameters = %d\n\n", OPTIONS->Reanneal_Parameters);
  // The derivative step multiplies this by the parameter's value: 0.001 at a parameter of 50 moves
  // it by 0.05. Below EPS_DOUBLE, difference tangents and curvature are set to zero.
  std::fprintf(ptr_qox_out, "OPTIONS->Delta_X = %*.*g\n", G_FIELD, G_PRECISION, OPTIONS->Delta_X);
  std::fprintf(ptr_qox_out, "OPTIONS->User_Tangents = %d\n", OPTIONS->User_Tangents);
  // Has three settings, so it is printed as a number: TRUE suppresses the curvature, -1 requests
  // it at every call and FALSE leaves it to the caller.
  std::fprintf(ptr_qox_out, "OPTIONS->Curvature_0 = %d\n", OPTIONS->Curvature_0);
  std::fprintf(ptr_qox_out, "OPTIONS->Qox_Recursive_Level = %d\n\n", OPTIONS->Qox_Recursive_Level);
}

}  // namespace

// Writes title, version text, build settings and options in that order. The null test comes before
// any use of OPTIONS, so the record must exist only when there is a trace to write.
void print_qox_options(FILE* ptr_qox_out, const USER_DEFINES* OPTIONS) {
  if (ptr_qox_out == nullptr) return;  // no trace: nothing to report to
  std::fprintf(ptr_qox_out, "\t\tMERIDOX\n\n");
  std::fprintf(ptr_qox_out, "%s\n\n", version_identification);
  // Table order is print order, so moving an entry moves its line in the trace.
  for (const BuildSetting& setting : build_settings) print_build_setting(ptr_qox_out, setting, OPTIONS);
  print_options_block(ptr_qox_out, OPTIONS);
  // The options block already ended with an empty line; this adds a second one to set the report
  // apart from what follows.
  std::fprintf(ptr_qox_out, "\n");
}

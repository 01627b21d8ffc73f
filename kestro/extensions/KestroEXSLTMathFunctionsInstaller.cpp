/*
 * Registers the math functions under their EXSLT namespace, for one environment or process-wide.
 * One static table of names and function objects feeds both the install and the uninstall methods,
 * so removal goes by the same rows as installation. Process-wide installation also asks for clock
 * seeding of the random generators, which the local form does not do.
 */
#include "kestro/extensions/KestroEXSLTMathFunctionsInstaller.hpp"

#include "kestro/extensions/KestroEXSLTFunctionAbs.hpp"
#include "kestro/extensions/KestroEXSLTFunctionAcos.hpp"
#include "kestro/extensions/KestroEXSLTFunctionAsin.hpp"
#include "kestro/extensions/KestroEXSLTFunctionAtan.hpp"
#include "kestro/extensions/KestroEXSLTFunctionAtan2.hpp"
#include "kestro/extensions/KestroEXSLTFunctionConstant.hpp"
#include "kestro/extensions/KestroEXSLTFunctionCos.hpp"
#include "kestro/extensions/KestroEXSLTFunctionExp.hpp"
#include "kestro/extensions/KestroEXSLTFunctionHighest.hpp"
#include "kestro/extensions/KestroEXSLTFunctionLog.hpp"
#include "kestro/extensions/KestroEXSLTFunctionLowest.hpp"
#include "kestro/extensions/KestroEXSLTFunctionMax.hpp"
#include "kestro/extensions/KestroEXSLTFunctionMin.hpp"
#include "kestro/extensions/KestroEXSLTFunctionPower.hpp"
#include "kestro/extensions/KestroEXSLTFunctionRandom.hpp"
#include "kestro/extensions/KestroEXSLTFunctionSin.hpp"
#include "kestro/extensions/KestroEXSLTFunctionSqrt.hpp"
#include "kestro/extensions/KestroEXSLTFunctionTan.hpp"
#include "kestro/extensions/KestroExtensionNamespaces.hpp"

namespace kestro {

// Function-local statics are built on the first call and then live until the program ends, so the
// addresses stored in the table stay valid after the return. Later calls return the same pointer.
const KestroExtensionsInstaller::FunctionTableEntry *
KestroEXSLTMathFunctionsInstaller::getFunctionTable() {
  static const KestroEXSLTFunctionAbs s_abs;
  static const KestroEXSLTFunctionAcos s_acos;
  static const KestroEXSLTFunctionAsin s_asin;
  static const KestroEXSLTFunctionAtan s_atan;
  static const KestroEXSLTFunctionAtan2 s_atan2;
  static const KestroEXSLTFunctionConstant s_constant;
  static const KestroEXSLTFunctionCos s_cos;
  static const KestroEXSLTFunctionExp s_exp;
  static const KestroEXSLTFunctionHighest s_highest;
  static const KestroEXSLTFunctionLog s_log;
  static const KestroEXSLTFunctionLowest s_lowest;
  static const KestroEXSLTFunctionMax s_max;
  static const KestroEXSLTFunctionMin s_min;
  static const KestroEXSLTFunctionPower s_power;
  static const KestroEXSLTFunctionSin s_sin;
  static const KestroEXSLTFunctionSqrt s_sqrt;
  static const KestroEXSLTFunctionTan s_tan;
  static const KestroEXSLTFunctionRandom s_random;
  // The caller gets a bare pointer with no count, so the row of nulls marks the end and has to
  // stay last. A new function needs a static object above and a row before that one.
  static const FunctionTableEntry s_table[] = {
      {u"abs", &s_abs},   {u"acos", &s_acos},     {u"asin", &s_asin},
      {u"atan", &s_atan}, {u"atan2", &s_atan2},   {u"constant", &s_constant},
      {u"cos", &s_cos},   {u"exp", &s_exp},       {u"highest", &s_highest},
      {u"log", &s_log},   {u"lowest", &s_lowest}, {u"max", &s_max},
      {u"min", &s_min},   {u"power", &s_power},   {u"sin", &s_sin},
      {u"sqrt", &s_sqrt}, {u"tan", &s_tan},       {u"random", &s_random},
      {nullptr, nullptr},
  };
  return s_table;
}

void KestroEXSLTMathFunctionsInstaller::installLocal(XPathEnvSupportDefault &envSupport) {
  doInstallLocal(KestroExtensionNamespaces::s_exsltMathNamespace, getFunctionTable(), envSupport);
}

void KestroEXSLTMathFunctionsInstaller::installGlobal(MemoryManager &manager) {
  doInstallGlobal(manager, KestroExtensionNamespaces::s_exsltMathNamespace, getFunctionTable());
  // This only marks a clock seed as pending; it is drawn when a thread next makes its generator. A
  // fixed seed has to be set after this call, since one set before it would be replaced by that
  // draw.
  KestroEXSLTFunctionRandom::seedFromClock();
}

void KestroEXSLTMathFunctionsInstaller::uninstallLocal(XPathEnvSupportDefault &envSupport) {
  doUninstallLocal(KestroExtensionNamespaces::s_exsltMathNamespace, getFunctionTable(), envSupport);
}

void KestroEXSLTMathFunctionsInstaller::uninstallGlobal(MemoryManager &manager) {
  doUninstallGlobal(manager, KestroExtensionNamespaces::s_exsltMathNamespace, getFunctionTable());
}

} // namespace kestro

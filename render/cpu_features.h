// What the processor offers the renderer's vector ways, asked once. Off x86
// (the page) there are none of them.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define VORLUND_X86 1
#endif

#ifdef VORLUND_X86
// `feature` as __builtin_cpu_supports names it. The library may not have
// asked the processor yet when this runs at start-up, so it asks first.
#define VORLUND_CPU_HAS(feature) (__builtin_cpu_init(), __builtin_cpu_supports(feature) != 0)
#else
#define VORLUND_CPU_HAS(feature) false
#endif

inline bool HasSsse3() {
  static const bool has = VORLUND_CPU_HAS("ssse3");
  return has;
}

inline bool HasAvx2() {
  static const bool has = VORLUND_CPU_HAS("avx2");
  return has;
}

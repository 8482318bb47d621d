/*
 * Constant lookup tables for the synth's controllers and modulation matrix. g_CtlInf gives each
 * controller index a name and an integer. allsrc and alldest turn a matrix choice index into the
 * source or destination code behind it. Vexo::mmDestFrom runs alldest backwards, and the bank
 * loader uses it when converting records saved by older versions. lengths holds durations in rows
 * of three that halve from row to row; within a row the values stand at 1.5, 1 and 2/3 of the
 * middle one, for example 768, 512 and 1024/3.
 */
#include "ControllerCatalogue.h"

#include "Vexo.h"

// Entries are indexed by controller number, as the trailing comments count, from 0 to 385. Each
// entry pairs a display name with an integer: 128 on most, and 1, 2, 3, 4, 5 or 6 elsewhere. Names
// are not unique: "ModSrc1" sits at 128 and 144, "Osc 1 Wave" at 4 and 341, and "FX Select"
// appears four times, so only the index identifies a controller. The matrix takes four blocks of
// 32 from 128 to 255, then come 32 "Arp" and 32 "ArpFinger" entries. Inserting or removing any
// entry, "Reserved" ones included, shifts every later index.
const CtlInf g_CtlInf[kControllerCount] = {
    {"Osc 1 Shape", 3}, // 0
    {"Osc 1 Coarse", 128}, // 1
    {"Osc 1 Fine", 128}, // 2
    {"Osc 1 Fat", 128}, // 3
    {"Osc 1 Wave", 128}, // 4
    {"Osc 2 Shape", 3}, // 5
    {"Osc 2 Coarse", 128}, // 6
    {"Osc 2 Fine", 128}, // 7
    {"Osc 2 Fat", 128}, // 8
    {"Osc 2 Wave", 128}, // 9
    {"Osc 3 Shape", 2}, // 10
    {"Osc 3 Level", 128}, // 11
    {"Osc Mix", 128}, // 12
    {"Noise Colour", 128}, // 13
    {"Noise Level", 128}, // 14
    {"Osc Common RM", 128}, // 15
    {"Osc Common PW", 128}, // 16
    {"Osc FM", 128}, // 17
    {"Amp Attack", 128}, // 18
    {"Amp Decay", 128}, // 19
    {"Amp Sustain", 128}, // 20
    {"Amp Release", 128}, // 21
    {"Filter Attack", 128}, // 22
    {"Filter Decay", 128}, // 23
    {"Filter Sustain", 128}, // 24
    {"Filter Release", 128}, // 25
    {"Filter Keytrack", 128}, // 26
    {"Filter Reserved", 1}, // 27
    {"Filter Cutoff", 128}, // 28
    {"Filter Resonance", 128}, // 29
    {"Filter Env Amt", 128}, // 30
    {"Filter Offset", 128}, // 31
    {"Osc Sync", 1}, // 32
    {"LFO 1 Shape", 3}, // 33
    {"LFO 1 Rate", 128}, // 34
    {"LFO 1 Skew", 128}, // 35
    {"LFO 1 Fade In", 128}, // 36
    {"LFO 1 Sync", 1}, // 37
    {"LFO 1 Reset", 1}, // 38
    {"Reserved", 128}, // 39
    {"Reserved", 128}, // 40
    {"Reserved", 128}, // 41
    {"LFO 2 Shape", 3}, // 42
    {"LFO 2 Rate", 128}, // 43
    {"LFO 2 Skew", 128}, // 44
    {"LFO 2 Fade In", 128}, // 45
    {"LFO 2 Sync", 1}, // 46
    {"LFO 2 Reset", 1}, // 47
    {"Reserved", 128}, // 48
    {"Reserved", 128}, // 49
    {"Reserved", 128}, // 50
    {"LFO 3 Shape", 3}, // 51
    {"LFO 3 Rate", 128}, // 52
    {"LFO 3 Skew", 128}, // 53
    {"LFO 3 Fade In", 128}, // 54
    {"LFO 3 Sync", 1}, // 55
    {"LFO 3 Reset", 1}, // 56
    {"Mod Attack", 128}, // 57
    {"Mod Decay", 128}, // 58
    {"Mod Sustain", 128}, // 59
    {"Mod Release", 128}, // 60
    {"FM Feedback", 128}, // 61
    {"Voice 1", 128}, // 62
    {"Voice 2", 128}, // 63
    {"Voice 3", 1}, // 64
    {"Voice 4", 1}, // 65
    {"Voice 5", 1}, // 66
    {"Voice 6", 1}, // 67
    {"Voice 7", 1}, // 68
    {"Voice 8", 1}, // 69
    {"Arp Range", 128}, // 70
    {"Arp Rate", 128}, // 71
    {"Arp Length", 128}, // 72
    {"Arp Swing", 128}, // 73
    {"Volume", 128}, // 74
    {"Voice Spread", 128}, // 75
    {"Voice Detune", 128}, // 76
    {"Voices", 128}, // 77
    {"Glide", 128}, // 78
    {"FX Phaser Type", 128}, // 79
    {"FX Phaser Rate", 128}, // 80
    {"FX Phaser Freq", 128}, // 81
    {"FX Phaser Fbk", 128}, // 82
    {"FX Phaser Amt", 128}, // 83
    {"FX Phaser Depth", 128}, // 84
    {"FX Delay Type", 1}, // 85
    {"FX Delay Colour", 1}, // 86
    {"FX Delay Feedbk", 1}, // 87
    {"FX Delay Amt", 1}, // 88
    {"FX Delay Rate-L", 1}, // 89
    {"FX Delay Rate-R", 1}, // 90
    {"FX Reverb Type", 1}, // 91
    {"FX Reverb Damp", 1}, // 92
    {"FX Reverb Decay", 1}, // 93
    {"FX Reverb Amt", 1}, // 94
    {"FX Reverb Predly", 1}, // 95
    {"FX Reverb Locut", 128}, // 96
    {"FX Dist Type", 1}, // 97
    {"FX Dist Colour", 1}, // 98
    {"FX Dist Drive", 1}, // 99
    {"FX Dist Amt", 1}, // 100
    {"FX EQ-1 Type", 1}, // 101
    {"FX EQ-1 Freq", 1}, // 102
    {"FX EQ-1 Q", 1}, // 103
    {"FX EQ-1 Gain", 1}, // 104
    {"Reserved", 1}, // 105
    {"FX EQ-2 Type", 1}, // 106
    {"FX EQ-2 Freq", 1}, // 107
    {"FX EQ-2 Q", 1}, // 108
    {"FX EQ-2 Gain", 1}, // 109
    {"Reserved", 1}, // 110
    {"FM Mode", 1}, // 111
    {"FX", 128}, // 112
    {"mWheel", 128}, // 113
    {"Arp Sync", 1}, // 114
    {"Arp On", 1}, // 115
    {"FX Phaser On", 1}, // 116
    {"FX Delay On", 1}, // 117
    {"FX Reverb On", 1}, // 118
    {"FX Dist On", 1}, // 119
    {"FX EQ-1 On", 1}, // 120
    {"FX EQ-2 On", 1}, // 121
    {"MatrixBG21", 1}, // 122
    {"PatchBG1", 1}, // 123
    {"MatrixBG2", 1}, // 124
    {"Arp Mode", 5}, // 125
    {"Filter Type", 4}, // 126
    {"Mono Mode", 1}, // 127
    {"ModSrc1", 128}, // 128
    {"ModSrc2", 128}, // 129
    {"ModSrc3", 128}, // 130
    {"ModSrc4", 128}, // 131
    {"ModSrc5", 128}, // 132
    {"ModSrc6", 128}, // 133
    {"ModSrc7", 128}, // 134
    {"ModSrc8", 128}, // 135
    {"ModSrc9", 128}, // 136
    {"ModSrc10", 128}, // 137
    {"ModSrc11", 128}, // 138
    {"ModSrc12", 128}, // 139
    {"ModSrc13", 128}, // 140
    {"ModSrc14", 128}, // 141
    {"ModSrc15", 128}, // 142
    {"ModSrc16", 128}, // 143
    {"ModSrc1", 128}, // 144
    {"ModSrc2", 128}, // 145
    {"ModSrc3", 128}, // 146
    {"ModSrc4", 128}, // 147
    {"ModSrc5", 128}, // 148
    {"ModSrc6", 128}, // 149
    {"ModSrc7", 128}, // 150
    {"ModSrc8", 128}, // 151
    {"ModSrc9", 128}, // 152
    {"ModSrc10", 128}, // 153
    {"ModSrc11", 128}, // 154
    {"ModSrc12", 128}, // 155
    {"ModSrc13", 128}, // 156
    {"ModSrc14", 128}, // 157
    {"ModSrc15", 128}, // 158
    {"ModSrc16", 128}, // 159
    {"ModAmt1", 128}, // 160
    {"ModAmt2", 128}, // 161
    {"ModAmt3", 128}, // 162
    {"ModAmt4", 128}, // 163
    {"ModAmt5", 128}, // 164
    {"ModAmt6", 128}, // 165
    {"ModAmt7", 128}, // 166
    {"ModAmt8", 128}, // 167
    {"ModAmt9", 128}, // 168
    {"ModAmt10", 128}, // 169
    {"ModAmt11", 128}, // 170
    {"ModAmt12", 128}, // 171
    {"ModAmt13", 128}, // 172
    {"ModAmt14", 128}, // 173
    {"ModAmt15", 128}, // 174
    {"ModAmt16", 128}, // 175
    {"ModAmt1", 128}, // 176
    {"ModAmt2", 128}, // 177
    {"ModAmt3", 128}, // 178
    {"ModAmt4", 128}, // 179
    {"ModAmt5", 128}, // 180
    {"ModAmt6", 128}, // 181
    {"ModAmt7", 128}, // 182
    {"ModAmt8", 128}, // 183
    {"ModAmt9", 128}, // 184
    {"ModAmt10", 128}, // 185
    {"ModAmt11", 128}, // 186
    {"ModAmt12", 128}, // 187
    {"ModAmt13", 128}, // 188
    {"ModAmt14", 128}, // 189
    {"ModAmt15", 128}, // 190
    {"ModAmt16", 128}, // 191
    {"ModDst1", 128}, // 192
    {"ModDst2", 128}, // 193
    {"ModDst3", 128}, // 194
    {"ModDst4", 128}, // 195
    {"ModDst5", 128}, // 196
    {"ModDst6", 128}, // 197
    {"ModDst7", 128}, // 198
    {"ModDst8", 128}, // 199
    {"ModDst9", 128}, // 200
    {"ModDst10", 128}, // 201
    {"ModDst11", 128}, // 202
    {"ModDst12", 128}, // 203
    {"ModDst13", 128}, // 204
    {"ModDst14", 128}, // 205
    {"ModDst15", 128}, // 206
    {"ModDst16", 128}, // 207
    {"ModDst1", 128}, // 208
    {"ModDst2", 128}, // 209
    {"ModDst3", 128}, // 210
    {"ModDst4", 128}, // 211
    {"ModDst5", 128}, // 212
    {"ModDst6", 128}, // 213
    {"ModDst7", 128}, // 214
    {"ModDst8", 128}, // 215
    {"ModDst9", 128}, // 216
    {"ModDst10", 128}, // 217
    {"ModDst11", 128}, // 218
    {"ModDst12", 128}, // 219
    {"ModDst13", 128}, // 220
    {"ModDst14", 128}, // 221
    {"ModDst15", 128}, // 222
    {"ModDst16", 128}, // 223
    {"ModVoc1", 128}, // 224
    {"ModVoc2", 128}, // 225
    {"ModVoc3", 128}, // 226
    {"ModVoc4", 128}, // 227
    {"ModVoc5", 128}, // 228
    {"ModVoc6", 128}, // 229
    {"ModVoc7", 128}, // 230
    {"ModVoc8", 128}, // 231
    {"ModVoc9", 128}, // 232
    {"ModVoc10", 128}, // 233
    {"ModVoc11", 128}, // 234
    {"ModVoc12", 128}, // 235
    {"ModVoc13", 128}, // 236
    {"ModVoc14", 128}, // 237
    {"ModVoc15", 128}, // 238
    {"ModVoc16", 128}, // 239
    {"ModVoc1", 128}, // 240
    {"ModVoc2", 128}, // 241
    {"ModVoc3", 128}, // 242
    {"ModVoc4", 128}, // 243
    {"ModVoc5", 128}, // 244
    {"ModVoc6", 128}, // 245
    {"ModVoc7", 128}, // 246
    {"ModVoc8", 128}, // 247
    {"ModVoc9", 128}, // 248
    {"ModVoc10", 128}, // 249
    {"ModVoc11", 128}, // 250
    {"ModVoc12", 128}, // 251
    {"ModVoc13", 128}, // 252
    {"ModVoc14", 128}, // 253
    {"ModVoc15", 128}, // 254
    {"ModVoc16", 128}, // 255
    {"Arp1", 1}, // 256
    {"Arp2", 1}, // 257
    {"Arp3", 1}, // 258
    {"Arp4", 1}, // 259
    {"Arp5", 1}, // 260
    {"Arp6", 1}, // 261
    {"Arp7", 1}, // 262
    {"Arp8", 1}, // 263
    {"Arp9", 1}, // 264
    {"Arp10", 1}, // 265
    {"Arp11", 1}, // 266
    {"Arp12", 1}, // 267
    {"Arp13", 1}, // 268
    {"Arp14", 1}, // 269
    {"Arp15", 1}, // 270
    {"Arp16", 1}, // 271
    {"Arp17", 1}, // 272
    {"Arp18", 1}, // 273
    {"Arp19", 1}, // 274
    {"Arp20", 1}, // 275
    {"Arp21", 1}, // 276
    {"Arp22", 1}, // 277
    {"Arp23", 1}, // 278
    {"Arp24", 1}, // 279
    {"Arp25", 1}, // 280
    {"Arp26", 1}, // 281
    {"Arp27", 1}, // 282
    {"Arp28", 1}, // 283
    {"Arp29", 1}, // 284
    {"Arp30", 1}, // 285
    {"Arp31", 1}, // 286
    {"Arp32", 1}, // 287
    {"ArpFinger1", 1}, // 288
    {"ArpFinger2", 1}, // 289
    {"ArpFinger3", 1}, // 290
    {"ArpFinger4", 1}, // 291
    {"ArpFinger5", 1}, // 292
    {"ArpFinger6", 1}, // 293
    {"ArpFinger7", 1}, // 294
    {"ArpFinger8", 1}, // 295
    {"ArpFinger9", 1}, // 296
    {"ArpFinger10", 1}, // 297
    {"ArpFinger11", 1}, // 298
    {"ArpFinger12", 1}, // 299
    {"ArpFinger13", 1}, // 300
    {"ArpFinger14", 1}, // 301
    {"ArpFinger15", 1}, // 302
    {"ArpFinger16", 1}, // 303
    {"ArpFinger17", 1}, // 304
    {"ArpFinger18", 1}, // 305
    {"ArpFinger19", 1}, // 306
    {"ArpFinger20", 1}, // 307
    {"ArpFinger21", 1}, // 308
    {"ArpFinger22", 1}, // 309
    {"ArpFinger23", 1}, // 310
    {"ArpFinger24", 1}, // 311
    {"ArpFinger25", 1}, // 312
    {"ArpFinger26", 1}, // 313
    {"ArpFinger27", 1}, // 314
    {"ArpFinger28", 1}, // 315
    {"ArpFinger29", 1}, // 316
    {"ArpFinger30", 1}, // 317
    {"ArpFinger31", 1}, // 318
    {"ArpFinger32", 1}, // 319
    {"Arp Steps", 1}, // 320
    {"Poly", 128}, // 321
    {"PatchCategory", 128}, // 322
    {"Effect order - slot 1", 1}, // 323
    {"Effect order - slot 2", 1}, // 324
    {"Effect order - slot 3", 1}, // 325
    {"Effect order - slot 4", 1}, // 326
    {"Effect order - slot 5", 1}, // 327
    {"Effect order - slot 6", 1}, // 328
    {"GraphEnv A Level", 1}, // 329
    {"GraphEnv A Rate", 1}, // 330
    {"GraphEnv A Sync", 1}, // 331
    {"GraphEnv A Loop", 1}, // 332
    {"GraphEnv B Level", 1}, // 333
    {"GraphEnv B Rate", 1}, // 334
    {"GraphEnv B Sync", 1}, // 335
    {"GraphEnv B Loop", 1}, // 336
    {"GraphEnv A Length", 1}, // 337
    {"GraphEnv A Spin UpDown", 128}, // 338
    {"GraphEnv B Length", 1}, // 339
    {"GraphEnv B Spin UpDown", 128}, // 340
    {"Osc 1 Wave", 128}, // 341
    {"Osc 2 Wave", 128}, // 342
    {"Preset", 128}, // 343
    {"PresetLeft", 128}, // 344
    {"AMP ADSR", 128}, // 345
    {"FLT ADSR", 128}, // 346
    {"PresetUpDown", 128}, // 347
    {"PresetUpDown", 128}, // 348
    {"Switch Panes", 128}, // 349
    {"Switch Panes", 128}, // 350
    {"FX", 128}, // 351
    {"BendUp", 128}, // 352
    {"BendDn", 128}, // 353
    {"FiltUpDown", 128}, // 354
    {"FX Select", 6}, // 355
    {"FX Select", 2}, // 356
    {"Bottom View 1 selection", 2}, // 357
    {"Bottom View 2 selection", 2}, // 358
    {"Bottom View 3 selection", 2}, // 359
    {"Bottom View 4 selection", 2}, // 360
    {"Graph envelope A", 1}, // 361
    {"Graph envelope B", 1}, // 362
    {"FX Select", 128}, // 363
    {"FX Select", 128}, // 364
    {"Preset", 128}, // 365
    {"PresetRght", 128}, // 366
    {"Url", 128}, // 367
    {"CAT", 128}, // 368
    {"BNK", 128}, // 369
    {"Matrix Sort", 128}, // 370
    {"Arp Mode", 2}, // 371
    {"FXPLoad", 128}, // 372
    {"FXBLoad", 2}, // 373
    {"WT A", 128}, // 374
    {"WT B", 128}, // 375
    {"Open SFZ", 128}, // 376
    {"SFZ filename display", 128}, // 377
    {"Open FXP", 128}, // 378
    {"Save FXP", 128}, // 379
    {"Open FXB", 128}, // 380
    {"Save FXB", 128}, // 381
    {"Klor Abo Url", 128}, // 382
    {"Klor DE Url", 128}, // 383
    {"Klor Update Url", 128}, // 384
    {"Advert Url", 128}, // 385
};

// Source codes indexed by choice 0..23. kLegacySourceRemap in BankChunk.cpp is this table's
// inverse: for each old code it holds the index where the code sits here, and 24 where the code is
// absent. Codes 10 and 24 appear nowhere, so no choice selects them. The order is not by code: 7
// and 6 are swapped at indexes 6 and 7, and the envelopes end as 25, 23, 22. The loader stores
// choice / 23, so choice 6 is saved as about 0.261 and selects code 7, and choice 23 is saved as
// 1.0.
const int32_t allsrc[24] = {
    0,  // none
    1,  // note-on velocity
    2,  // note number
    3,  // modulation wheel
    4,  // pitch wheel
    5,  // aftertouch
    7,  // constant
    6,  // random
    8,  // arpeggiator note
    9,  // arpeggiator velocity
    11, // foot controller
    12, // expression controller
    13, // LFO 1
    14, // LFO 2
    15, // LFO 3
    16, // LFO 1 x wheel
    17, // LFO 2 x wheel
    18, // LFO 3 x wheel
    19, // LFO 1 x aftertouch
    20, // LFO 2 x aftertouch
    21, // LFO 3 x aftertouch
    25, // modulation envelope
    23, // filter envelope
    22, // amplitude envelope
};

// Destination codes indexed by choice 0..31; mmDestFrom is the inverse lookup. All 32 codes
// differ, so each code has one index. The order does not follow the codes: index 5 holds code 5,
// but index 6 holds 26 and index 7 holds 6. The legacy loader stores index / 31, so index 31 (code
// 3) becomes 1.0 and index 8 (code 92) becomes about 0.258.
const int32_t alldest[32] = {
    0,  // "---"
    57, // "Mod Attack"
    58, // "Mod Decay"
    59, // "Mod Sustain"
    60, // "Mod Relase"
    5,  // "Filter Cutoff"
    26, // "Filter Reso"
    6,  // "Filter Env"
    92, // "Filter KeyTrk"
    21, // "Filter Attack"
    22, // "Filter Decay"
    23, // "Filter Sustain"
    24, // "Filter Release"
    17, // "Amp Attack"
    31, // "Amp Hold"
    18, // "Amp Decay"
    19, // "Amp Sustain"
    20, // "Amp Release"
    94, // "MWheel Curve"
    95, // "Velocity Curve"
    34, // "LFO 1 Rate"
    35, // "LFO 2 Rate"
    36, // "LFO 3 Rate"
    43, // "LFO 1 Phase"
    44, // "LFO 2 Phase"
    45, // "LFO 3 Phase"
    1,  // "Pitch Semi"
    2,  // "Pitch Fine"
    86, // "FX Dry/Wet"
    4,  // "Pan"
    88, // "Level (dB)"
    3,  // "Volume"
};

// Dotted, straight and triplet values of 8/1 down to 1/32.
const double lengths[27] = {
    768, 512, 1024.0 / 3,
    384, 256, 512.0 / 3,
    192, 128, 256.0 / 3,
    96, 64, 128.0 / 3,
    48, 32, 64.0 / 3,
    24, 16, 32.0 / 3,
    12, 8, 16.0 / 3,
    6, 4, 8.0 / 3,
    3, 2, 4.0 / 3,
};

// Turns a destination code into its choice index in alldest, for example code 92 to index 8 and
// code 3 to index 31. BankChunk's convertModulationSlots passes in the code an older version
// stored (float plus 0.001, truncated), then scales the returned index by 1/31.
int Vexo::mmDestFrom(int code)
{
    // Scans the 32 entries in order and returns the first match. Because the codes are distinct,
    // the first match is the only one. The converter makes 12 such calls per legacy record, each
    // costing at most 32 comparisons.
    for (int c = 0; c < 32; ++c)
        if (alldest[c] == code)
            return c;
    // Reached for any code that alldest lacks, such as 7, 10, 93 or a negative one, including the
    // -1 that storedChoice gives for values no int holds. 32 is the table length, one past the
    // last index, so it never equals a real choice.
    return 32;
}

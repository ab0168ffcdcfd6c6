// x: every answer first; y: first, second, first; z: an answer that is no option.
// Only y explains its answers, once with 81 characters.
var QUORIN_QUIZ = {
  x: [
    { q: "第一课的第一题问什么呢？答案在第一项", opts: ["甲", "乙", "丙"], a: 0 },
    { q: "第二题", opts: ["甲", "乙", "丙"], a: 0 },
    { q: "第三题", opts: ["甲", "乙", "丙"], a: 0 },
  ],
  y: [
    { q: "第一题", opts: ["甲", "乙", "丙"], a: 0, e: "甲。" },
    { q: "第二题", opts: ["甲", "乙", "丙"], a: 1, e: "解释里的字数要数清楚解释里的字数要数清楚解释里的字数要数清楚解释里的字数要数清楚解释里的字数要数清楚解释里的字数要数清楚解释里的字数要数清楚解释里的字数要数清楚解" },
    { q: "第三题", opts: ["甲", "乙", "丙"], a: 0, e: "甲。" },
  ],
  z: [
    { q: "没有这个选项", opts: ["甲", "乙", "丙"], a: 3 },
    { q: "没有写答案", opts: ["甲", "乙", "丙"] },
  ],
};

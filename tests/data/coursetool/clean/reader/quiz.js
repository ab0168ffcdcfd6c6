var QUORIN_QUIZ = {
  a: [ { q: "谁讲学？", opts: ["孔子", "老子"] } ],
  b: [ { q: "第几课？", opts: ["一", "二"] } ],
};

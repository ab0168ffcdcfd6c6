var QUORIN_QUIZ = {
  a: [ { q: 'who?', opts: ["孔子"] } ],
};

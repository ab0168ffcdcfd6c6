var QUORIN_QUIZ = { a: [ { q: "问" } }, };

// ESLint (run by scripts/lint.sh) over the project's JavaScript: the page's plain scripts, which share
// the page's global scope, its service worker, and the Node scripts of the page's tests and benchmark.
// The recommended rules, with the names each of them may use.
"use strict";

const js = require("@eslint/js");
const globals = require("globals");

module.exports = [
  js.configs.recommended,
  // A catch that names its error and does not use it is plain enough.
  { rules: { "no-unused-vars": ["error", { caughtErrors: "none" }] } },
  {
    files: ["web/page/**/*.js"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "script",
      globals: {
        ...globals.browser,
        // The core and scale scripts also load in Node through require().
        module: "readonly",
        // What the page's scripts give one another, in the order index.html loads them.
        createPlaneviewCore: "readonly",
        planeviewCore: "readonly",
        planeviewScale: "readonly",
        planeviewPng: "readonly",
      },
    },
  },
  {
    // The service worker, below the line the build writes with the build's version and files.
    files: ["web/worker/**/*.js"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "script",
      globals: { ...globals.serviceworker, pageBuild: "readonly" },
    },
  },
  {
    files: ["tests/web/**/*.cjs", "bench/web/**/*.cjs"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "commonjs",
      // Their functions that run inside the page (page.evaluate) use the browser's names.
      globals: { ...globals.node, ...globals.browser },
    },
  },
];

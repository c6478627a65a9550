#!/usr/bin/env node
// Parses SQL texts with the ANTLR PL/SQL grammar, as Oracle would read them.
//
//   node check.js [--all] PATH...
//
// Every .sql file under each PATH must parse, except that a file named
// *.bad.sql must be rejected (the checker's own test plants them). With --all
// the paths are every text there is, so an allow-list entry that matches none
// of them is stale and fails the run.
//
// A file holds one statement, or a script of statements ended by ';' or '/'.
// Named parameters (:name) are Oracle bind variables and parse as such.
'use strict';
const fs = require('fs');
const path = require('path');

let antlr, PredictionMode, ParseCancellationException;
try {
  antlr = require('antlr4ts-sql');
  ({ PredictionMode } = require('antlr4ts/atn/PredictionMode'));
  ({ ParseCancellationException } = require('antlr4ts/misc/ParseCancellationException'));
} catch (e) {
  console.error(`check.js: the parser is not installed in ${__dirname}/node_modules ` +
                `(scripts/setup.sh runs npm ci there): ${e.message}`);
  process.exit(2);
}

// Valid Oracle forms the grammar does not know. Each entry matches whole
// texts only, names why, and must match some text: a stale entry fails.
const allowed = [
  {
    pattern: /^SET ROLE [A-Z_][A-Z0-9_]* IDENTIFIED BY "[A-Z0-9_]{1,30}"$/,
    reason: 'the grammar\'s SET ROLE lacks IDENTIFIED BY, a valid Oracle form',
  },
];
const used = new Set();

function sqlFiles(p) {
  const st = fs.statSync(p);
  if (st.isFile())
    return [p];
  return fs.readdirSync(p).sort().flatMap((name) => {
    const child = path.join(p, name);
    return fs.statSync(child).isDirectory() ? sqlFiles(child) : name.endsWith('.sql') ? [child] : [];
  });
}

const parser = new antlr.antlr4tsSQL(antlr.SQLDialect.PLSQL);

// The grammar's syntax errors for a text, as "line:column message". The fast
// prediction (SLL) decides nearly every text; only a text it rejects is read
// again with full prediction (LL), which alone tells a real syntax error.
// A character the lexer cannot read is dropped with an error, not a failed
// parse: lexer errors count as syntax errors too.
function syntaxErrors(text) {
  try {
    let lexerErrors = 0;
    const p = parser.getParser(parser.getTokens(text, [{ syntaxError() { ++lexerErrors; } }]), []);
    p.interpreter.setPredictionMode(PredictionMode.SLL);
    p.errorHandler = new antlr.BailErrorStrategy();
    parser.getParseTree(p);
    if (lexerErrors === 0)
      return [];
  } catch (e) {
    if (!(e instanceof ParseCancellationException))
      throw e;
  }
  const errors = [];
  const lines = text.split('\n');
  const listener = {
    syntaxError(recognizer, symbol, line, column, message) {
      // Expected-token lists run to thousands of names: the start says enough.
      const short = message.length > 160 ? message.slice(0, 160) + '...' : message;
      // Token texts come out empty through the grammar's case-folding
      // stream: quote the source line from the error on.
      const near = (lines[line - 1] || '').slice(column, column + 40);
      errors.push(`${line}:${column + 1} near ${JSON.stringify(near)}: ${short}`);
    },
  };
  const p = parser.getParser(parser.getTokens(text, [listener]), [listener]);
  parser.getParseTree(p);
  return errors;
}

function check(file) {
  const text = fs.readFileSync(file, 'utf8');
  const trimmed = text.trim();
  for (let i = 0; i < allowed.length; ++i) {
    if (allowed[i].pattern.test(trimmed)) {
      used.add(i);
      return { allowed: allowed[i].reason, errors: [] };
    }
  }
  return { errors: syntaxErrors(text) };
}

const args = process.argv.slice(2);
const all = args[0] === '--all';
const paths = all ? args.slice(1) : args;
if (paths.length === 0) {
  console.error('usage: node check.js [--all] PATH...');
  process.exit(2);
}

let files = [];
for (const p of paths) {
  if (!fs.existsSync(p)) {
    console.error(`check.js: no such file or folder: ${p}`);
    process.exit(2);
  }
  files = files.concat(sqlFiles(p));
}
if (files.length === 0) {
  console.error(`check.js: no .sql file under ${paths.join(' ')}`);
  process.exit(2);
}

let failures = 0;
for (const file of files) {
  const result = check(file);
  const parsed = result.errors.length === 0;
  if (file.endsWith('.bad.sql')) {
    if (parsed) {
      ++failures;
      console.log(`ACCEPTED, should be rejected: ${file}${result.allowed ? ` (allowed: ${result.allowed})` : ''}`);
    } else {
      console.log(`rejected as it should be: ${file}: ${result.errors[0]}`);
    }
  } else if (!parsed) {
    ++failures;
    console.log(`REJECTED: ${file}`);
    for (const e of result.errors)
      console.log(`  ${e}`);
  } else if (result.allowed) {
    console.log(`allowed: ${file}: ${result.allowed}`);
  }
}
if (all) {
  allowed.forEach((entry, i) => {
    if (!used.has(i)) {
      ++failures;
      console.log(`STALE allow-list entry, matches no text: ${entry.pattern}`);
    }
  });
}
console.log(`${files.length} texts, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);

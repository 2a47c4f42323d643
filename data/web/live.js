// The live page: asks for what was booked since the last call it shows,
// every two seconds, and writes every value as text (never as markup).
(function () {
  'use strict';
  var live = document.getElementById('live');
  if (!live) return;
  var after = 0;
  var calls = document.querySelector('#liveCalls tbody');

  function cell(row, text, right) {
    var td = document.createElement('td');
    td.textContent = text;
    if (right) td.className = 'num';
    row.appendChild(td);
  }
  function fill(body, items) {
    while (body.firstChild) body.removeChild(body.firstChild);
    items.forEach(function (it) {
      var tr = document.createElement('tr');
      cell(tr, it.name); cell(tr, it.count, true); cell(tr, it.total, true);
      body.appendChild(tr);
    });
  }
  function poll() {
    fetch('/live/data?after=' + after, {credentials: 'same-origin'})
      .then(function (r) {
        if (r.status === 401) { window.location = '/login'; throw new Error('login'); }
        return r.json();
      })
      .then(function (d) {
        d.calls.forEach(function (c) {
          var tr = document.createElement('tr');
          tr.setAttribute('data-id', c.id);
          cell(tr, c.time); cell(tr, c.line); cell(tr, c.extension); cell(tr, c.room);
          cell(tr, c.number); cell(tr, c.duration); cell(tr, c.price, true);
          calls.insertBefore(tr, calls.firstChild);
        });
        while (calls.rows.length > 200) calls.deleteRow(calls.rows.length - 1);
        after = d.last;
        live.setAttribute('data-after', String(after));
        document.getElementById('dayCount').textContent = d.count;
        document.getElementById('dayTotal').textContent = d.total;
        document.getElementById('linkState').textContent = d.link;
        fill(document.querySelector('#perLine tbody'), d.lines);
        fill(document.querySelector('#perExtension tbody'), d.extensions);
      })
      .catch(function () {})
      .then(function () { window.setTimeout(poll, 2000); });
  }
  poll();
})();

-- The teacher's first view: each pupil with the last paper and the count. security_invoker, so
-- the tables' policies apply to whoever reads it; only teachers are granted it.
CREATE VIEW suanlingbao.class_pupils WITH (security_invoker = true) AS
SELECT p.class, p.login, p.display_name, p.added_at, p.removed_at,
       last.handed_in_at AS last_handed_in_at, last.score AS last_score,
       (SELECT count(*) FROM suanlingbao.papers c WHERE c.pupil = p.login) AS papers
FROM suanlingbao.pupils p
LEFT JOIN LATERAL (
  SELECT x.handed_in_at, x.score FROM suanlingbao.papers x
  WHERE x.pupil = p.login ORDER BY x.handed_in_at DESC LIMIT 1) last ON true;

REVOKE ALL ON suanlingbao.class_pupils FROM PUBLIC;
GRANT SELECT ON suanlingbao.class_pupils TO slb_teachers;

-- The class book: a pupil's answers paper by paper.
CREATE INDEX answers_by_pupil_paper ON suanlingbao.answers (pupil, paper_id);
